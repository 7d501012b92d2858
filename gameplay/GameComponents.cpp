#include "gameplay/GameComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "model/item_carrying/ItemCarryingRegistration.h"

namespace Gameplay {

void RegisterGameComponents()
{
    [[maybe_unused]] auto& registry = Engine::ComponentRegistry::Instance();
    Model::ItemCarrying::RegisterItemCarryingComponents();
}

} // namespace Gameplay
