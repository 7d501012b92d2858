/*
 * Measures a connection from A to B in the horizontal plane, with world z as the vector's y: nodes
 * at (1, 5, 2) and (4, 0, 6) give (3, 4).
 */
#include "model/physics/verlet/VerletConnectionOffset.h"

#include "engine/scene/Node.h"

namespace Model::Physics::Verlet_integration {

std::optional<Engine::Vec2> VerletConnectionOffset::Of(const VerletConnection* connection)
{
    if (!connection)
        return std::nullopt;
    VerletBody* a = connection->BodyA.Get();
    VerletBody* b = connection->BodyB.Get();
    if (!a || !b)
        return std::nullopt;
    // Nodes are read instead of CurrentPosition, so the result does not depend on the bodies'
    // OnCreation having run.
    Engine::Vec3 pa = a->GetNode().Position();
    Engine::Vec3 pb = b->GetNode().Position();
    return Engine::Vec2(pb.x - pa.x, pb.z - pa.z);
}

} // namespace Model::Physics::Verlet_integration
