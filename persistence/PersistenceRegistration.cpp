#include "persistence/PersistenceRegistration.h"

#include "engine/scene/ComponentRegistry.h"
#include "persistence/PersistentStateSerializer.h"

namespace Persistence {

void RegisterPersistenceComponents() { Engine::ComponentRegistry::Instance().Register<PersistentStateSerializer>(); }

} // namespace Persistence
