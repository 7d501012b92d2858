/*
 * Takes the offset between the bodies as first placed for the spring's rest shape; an incomplete
 * connection leaves both vectors unchanged.
 */
#include "model/physics/verlet/VerletSpringConstraint.h"

#include "model/physics/verlet/VerletConnectionOffset.h"

namespace Model::Physics::Verlet_integration {

void VerletSpringConstraint::OnCreation()
{
    if (auto offset = VerletConnectionOffset::Of(Connection.Get())) {
        OriginalDistanceVector = *offset;
        CurrentDistanceVector = *offset;
    }
}

} // namespace Model::Physics::Verlet_integration
