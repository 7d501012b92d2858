#include "gameplay/GameComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "gameplay/MovementRegistration.h"
#include "model/physics/verlet/VerletRegistration.h"
#include "view/WheelViewRegistration.h"

namespace Gameplay {

void RegisterGameComponents()
{
    [[maybe_unused]] auto& registry = Engine::ComponentRegistry::Instance();
    Model::Physics::Verlet_integration::RegisterVerletComponents();
    RegisterMovementComponents();
    View::RegisterWheelViewComponents();
}

} // namespace Gameplay
