#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "model/physics/verlet/VerletBody.h"
#include "model/physics/verlet/VerletFixedDistanceConstraint.h"
#include "model/physics/verlet/VerletLookTowardsConstraint.h"
#include "model/physics/verlet/VerletSpringConstraint.h"

#include <vector>

namespace Engine {
class DebugDraw;
}

namespace Model::Physics::Verlet_integration {


// Advances its bodies once per physics step and writes the free ones back to their nodes. No gravity, no time
// scaling: one physics step is one simulation step. Constraints are gathered once, on start, from the bodies'
// nodes (the first of each kind per node). A body or constraint that has been destroyed, or whose connection is
// incomplete, is passed over.
class VerletSolver : public Engine::Component {
public:
    // Designer-set. At 0 or below the spring and fixed-distance phases do nothing.
    int solverIterations = 4;
    // What the scene data may ask for: a few passes settle the column; thousands only cost frames.
    static constexpr int kMostSolverIterations = 100;
    std::vector<Engine::Ref<VerletBody>> bodies;

    const std::vector<Engine::Ref<VerletFixedDistanceConstraint>>& FixedDistanceConstraints() const
    {
        return fixedDistanceConstraints;
    }
    const std::vector<Engine::Ref<VerletSpringConstraint>>& SpringConstraints() const { return springConstraints; }
    const std::vector<Engine::Ref<VerletLookTowardsConstraint>>& LookTowardsConstraints() const
    {
        return lookTowardsConstraints;
    }

    void OnStart() override;
    void EveryPhysicsStep() override;

    static constexpr Engine::Rgba kFoundColour{0, 0, 0, 1};
    static constexpr Engine::Rgba kLeftColour{1, 1, 1, 1};
    static constexpr Engine::Rgba kInertiaColour{0, 0, 1, 1};
    static constexpr Engine::Rgba kSpringBColour{1, 0, 0, 1};
    static constexpr Engine::Rgba kSpringAColour{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};

private:
    void UpdateCurrentPositions();
    void CalculateLocomotionVectors();
    void SaveLastPrositions();
    void ApplyInertia();
    void SolveSpringConstraints();
    void SolveFixedDistanceConstraints();
    void SolveLookTowardsConstraints();
    void ApplyNewPositions();
    void DebugDrawConnections(Engine::Rgba color);

    void DrawMove(const VerletBody& body, Engine::Vec2 from, Engine::Vec2 to, Engine::Rgba color);

    std::vector<Engine::Ref<VerletFixedDistanceConstraint>> fixedDistanceConstraints;
    std::vector<Engine::Ref<VerletSpringConstraint>> springConstraints;
    std::vector<Engine::Ref<VerletLookTowardsConstraint>> lookTowardsConstraints;
    Engine::DebugDraw* debugLines = nullptr; // a system of the scene, which outlives its components
};

} // namespace Model::Physics::Verlet_integration
