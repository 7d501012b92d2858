/*
 * Turns a body towards its target in each physics step and moves it closer on the level, letting
 * the scene's SolidWorld, if there is one, correct the step.
 */
#include "gameplay/FollowTransform.h"

#include "engine/physics/SolidWorld.h"
#include "engine/scene/Scene.h"

namespace Gameplay {

// Turns towards the goal every step, standing or not, before the distance test.
void FollowTransform::EveryPhysicsStep()
{
    Engine::Node& body = *_body;
    Engine::Vec3 t = _target->Position();
    Engine::Vec3 p = body.Position();
    // The body's own height keeps the turn level and the distance horizontal: a body at (0, 1, 0)
    // and a target at (3, 5, 4) give the goal (3, 1, 4), 5 away.
    Engine::Vec3 goal(t.x, p.y, t.z);
    body.SetRotation(Engine::Math::LookRotation(goal - p, Engine::Math::Up));
    if (Engine::Math::Distance(p, goal) <= _distanceToStop)
        return;
    Engine::Vec3 next = Engine::Math::MoveTowards(p, goal, _moveSpeed * GetScene().DeltaTime());
    if (_bodyRadius > 0)
        if (const auto* solids = GetScene().FindSystem<Engine::SolidWorld>())
            next = solids->Move(p, next, _bodyRadius);
    body.SetPosition(next);
}

} // namespace Gameplay
