/*
 * Starts a body at rest where its node stands: equal current and last positions give no inertia at
 * first.
 */
#include "model/physics/verlet/VerletBody.h"

#include "engine/scene/Node.h"

namespace Model::Physics::Verlet_integration {

void VerletBody::OnCreation()
{
    Engine::Vec3 position = GetNode().Position();
    CurrentPosition = {position.x, position.z};
    LastPosition = CurrentPosition;
    DefaultY = position.y;
}

} // namespace Model::Physics::Verlet_integration
