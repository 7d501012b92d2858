#include "gameplay/FollowTransform.h"

#include "engine/scene/Scene.h"

namespace Gameplay {

// Turns towards the goal every step, standing or not, before the distance test.
void FollowTransform::EveryPhysicsStep()
{
    Engine::Node& body = *_body;
    Engine::Vec3 t = _target->Position();
    Engine::Vec3 p = body.Position();
    Engine::Vec3 goal(t.x, p.y, t.z);
    body.SetRotation(Engine::Math::LookRotation(goal - p, Engine::Math::Up));
    if (Engine::Math::Distance(p, goal) > _distanceToStop)
        body.SetPosition(Engine::Math::MoveTowards(p, goal, _moveSpeed * GetScene().DeltaTime()));
}

} // namespace Gameplay
