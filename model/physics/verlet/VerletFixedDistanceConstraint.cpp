/*
 * Takes the length between the bodies as first placed for the target, so an offset of (3, 4) gives
 * 5; an incomplete connection leaves TargetDistance unchanged.
 */
#include "model/physics/verlet/VerletFixedDistanceConstraint.h"

#include "model/physics/verlet/VerletConnectionOffset.h"

namespace Model::Physics::Verlet_integration {

void VerletFixedDistanceConstraint::OnCreation()
{
    if (auto offset = VerletConnectionOffset::Of(Connection.Get()))
        TargetDistance = glm::length(*offset);
}

} // namespace Model::Physics::Verlet_integration
