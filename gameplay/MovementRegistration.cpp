/*
 * Describes the joystick walker, the follower and the camera to the shared component registry,
 * pairing each designer-set field with its lookup key.
 */
#include "gameplay/MovementRegistration.h"

#include "engine/scene/ComponentRegistry.h"
#include "gameplay/CameraFollow.h"
#include "gameplay/FollowTransform.h"
#include "gameplay/Movement.h"

namespace Gameplay {

void RegisterMovementComponents()
{
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<Movement>()
        .Field("_joystick", &Movement::_joystick)
        .Field("_body", &Movement::_body)
        .Field("_moveSpeed", &Movement::_moveSpeed)
        .Field("_distanceToStop", &Movement::_distanceToStop)
        .Field("_bodyRadius", &Movement::_bodyRadius);
    // The keys match Movement's but not always the meaning: _distanceToStop is a distance to the
    // goal here and a joystick deflection there.
    registry.Register<FollowTransform>()
        .Field("_target", &FollowTransform::_target)
        .Field("_body", &FollowTransform::_body)
        .Field("_moveSpeed", &FollowTransform::_moveSpeed)
        .Field("_distanceToStop", &FollowTransform::_distanceToStop)
        .Field("_bodyRadius", &FollowTransform::_bodyRadius);
    // Only the inputs have keys; the offset and height kept from them stay private.
    registry.Register<CameraFollow>()
        .Field("target", &CameraFollow::target)
        .Field("targetPos", &CameraFollow::targetPos)
        .Field("camPos", &CameraFollow::camPos);
}

} // namespace Gameplay
