/*
 * Ties the field names known to the component registry to the members that hold the settings, and
 * adds a limit on the solver's passes. State that the components work out for themselves is not
 * listed.
 */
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
    // The positions and DefaultY are left out because OnCreation takes them from the node.
    registry.Register<VerletBody>().Field("Locked", &VerletBody::Locked).Field("ApplyInertia", &VerletBody::ApplyInertia);
    registry.Register<VerletConnection>()
        .Field("BodyA", &VerletConnection::BodyA)
        .Field("BodyB", &VerletConnection::BodyB);
    // TargetDistance is not a setting: OnCreation measures it, so a value given here would be
    // overwritten whenever the connection is complete.
    registry.Register<VerletFixedDistanceConstraint>().Field("Connection", &VerletFixedDistanceConstraint::Connection);
    registry.Register<VerletSpringConstraint>()
        .Field("Connection", &VerletSpringConstraint::Connection)
        .Field("DampeningFactor", &VerletSpringConstraint::DampeningFactor);
    registry.Register<VerletLookTowardsConstraint>().Field("Connection", &VerletLookTowardsConstraint::Connection);
    registry.Register<VerletSolver>()
        .Field("solverIterations", &VerletSolver::solverIterations)
        .Field("bodies", &VerletSolver::bodies)
        // Each pass runs every physics step: two billion of them never end a frame.
        .Check("solverIterations", [](const VerletSolver& solver) -> std::string {
            // Only the upper end is tested: 100 passes, 101 is reported, and zero or a negative
            // number is accepted because the solver's pass loops then do not run.
            if (solver.solverIterations > VerletSolver::kMostSolverIterations)
                return "expected at most " + std::to_string(VerletSolver::kMostSolverIterations) +
                       " passes a step, found " + std::to_string(solver.solverIterations);
            return {};
        });
}

} // namespace Model::Physics::Verlet_integration
