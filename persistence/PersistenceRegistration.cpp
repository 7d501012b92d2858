#include "persistence/PersistenceRegistration.h"

#include "engine/scene_data/FieldCodec.h"
#include "persistence/PersistentStateSerializer.h"

namespace Persistence {

void RegisterPersistenceComponents()
{
    Engine::ComponentRegistry::Instance().Register<PersistentStateSerializer>().Property(
        "Key", &PersistentStateSerializer::SetKey, &PersistentStateSerializer::Key);
}

} // namespace Persistence
