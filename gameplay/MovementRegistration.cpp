#include "gameplay/MovementRegistration.h"

#include "engine/scene/ComponentRegistry.h"
#include "gameplay/CameraFollow.h"
#include "gameplay/FollowTransform.h"
#include "gameplay/Movement.h"

namespace Gameplay {

void RegisterMovementComponents()
{
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<Movement>();
    registry.Register<FollowTransform>();
    registry.Register<CameraFollow>();
}

} // namespace Gameplay
