#include "gameplay/Movement.h"

#include "engine/physics/SolidWorld.h"
#include "engine/scene/Scene.h"

namespace Gameplay {

// The body turns every step, also with the joystick at rest (a zero direction gives the identity rotation);
// only then is the deflection tested. Speed does not grow with the deflection.
void Movement::EveryPhysicsStep()
{
    Engine::Node& body = *_body;
    Engine::Vec3 p = body.Position();
    Engine::Vec2 d = _joystick->Direction();
    Engine::Vec3 goal(p.x + d.x, p.y, p.z + d.y);
    body.SetRotation(Engine::Math::LookRotation(Engine::Vec3(d.x, 0, d.y), Engine::Math::Up));
    // The deflection's own length: p + d - p need not round back to exactly d.
    if (glm::length(d) <= _distanceToStop)
        return;
    Engine::Vec3 next = Engine::Math::MoveTowards(p, goal, _moveSpeed * GetScene().DeltaTime());
    if (const auto* solids = GetScene().FindSystem<Engine::SolidWorld>())
        next = solids->Move(p, next, _bodyRadius);
    body.SetPosition(next);
}

} // namespace Gameplay
