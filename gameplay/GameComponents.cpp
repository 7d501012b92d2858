#include "gameplay/GameComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "gameplay/MovementRegistration.h"
#include "model/item_carrying/ItemCarryingRegistration.h"
#include "model/physics/verlet/VerletRegistration.h"
#include "persistence/PersistenceRegistration.h"
#include "view/AnimatedViewRegistration.h"
#include "view/WheelViewRegistration.h"
#include "view_model/ViewModelRegistration.h"

namespace Gameplay {

void RegisterGameComponents()
{
    [[maybe_unused]] auto& registry = Engine::ComponentRegistry::Instance();
    Persistence::RegisterPersistenceComponents();
    Model::Physics::Verlet_integration::RegisterVerletComponents();
    RegisterMovementComponents();
    View::RegisterWheelViewComponents();
    Model::ItemCarrying::RegisterItemCarryingComponents();
    ViewModel::RegisterViewModelComponents();
    View::RegisterAnimatedViewComponents();
}

} // namespace Gameplay
