#include "model/physics/verlet/VerletRegistration.h"

#include "engine/scene/ComponentRegistry.h"
#include "model/physics/verlet/VerletBody.h"
#include "model/physics/verlet/VerletConnection.h"
#include "model/physics/verlet/VerletFixedDistanceConstraint.h"
#include "model/physics/verlet/VerletLookTowardsConstraint.h"
#include "model/physics/verlet/VerletSolver.h"
#include "model/physics/verlet/VerletSpringConstraint.h"

namespace Model::Physics::Verlet_integration {

void RegisterVerletComponents()
{
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<VerletBody>();
    registry.Register<VerletConnection>();
    registry.Register<VerletFixedDistanceConstraint>();
    registry.Register<VerletSpringConstraint>();
    registry.Register<VerletLookTowardsConstraint>();
    registry.Register<VerletSolver>();
}

} // namespace Model::Physics::Verlet_integration
