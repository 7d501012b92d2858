/*
 * Keeps the starting x and z offset from the target, with height fixed at ypos.
 */
#include "gameplay/CameraFollow.h"

namespace Gameplay {

void CameraFollow::OnStart()
{
    offset = camPos - targetPos;
    ypos = camPos.y;
}

void CameraFollow::AfterEveryFrame()
{
    Engine::Vec3 t = target->Position();
    GetNode().SetPosition({t.x + offset.x, ypos, t.z + offset.z});
}

} // namespace Gameplay
