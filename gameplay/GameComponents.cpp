#include "gameplay/GameComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "persistence/PersistenceRegistration.h"

namespace Gameplay {

void RegisterGameComponents()
{
    [[maybe_unused]] auto& registry = Engine::ComponentRegistry::Instance();
    Persistence::RegisterPersistenceComponents();
}

} // namespace Gameplay
