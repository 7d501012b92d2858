/*
 * Moves bodies by Verlet integration: no velocity is kept between steps, it is worked out as the
 * difference between a body's current and last positions. OnStart gathers the constraints, then
 * each physics step reads the locked nodes, carries free bodies on, corrects them by springs and
 * then by fixed distances, and writes the nodes. The phases hand their results on through the
 * bodies' fields, so each depends on those before it.
 */
#include "model/physics/verlet/VerletSolver.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "model/physics/verlet/VerletConnection.h"
#include "engine/debug/DebugDraw.h"

#include <cmath>

namespace Model::Physics::Verlet_integration {

using Engine::Vec2;
using Engine::Vec3;

namespace {

// In world units: a spring or distance error shorter than this counts as solved and is left alone.
constexpr float kSkipBelow = 0.0001f;

// Both pointers are set or both are null, so callers test a alone.
struct Pair {
    VerletBody* a;
    VerletBody* b;
};

// Both bodies of a constraint's connection, or nulls when anything on the way is gone.
template <class Constraint>
Pair BodiesOf(const Engine::Ref<Constraint>& constraint)
{
    Constraint* alive = constraint.Get();
    VerletConnection* connection = alive ? alive->Connection.Get() : nullptr;
    if (!connection)
        return {nullptr, nullptr};
    VerletBody* a = connection->BodyA.Get();
    VerletBody* b = connection->BodyB.Get();
    if (!a || !b)
        return {nullptr, nullptr};
    return {a, b};
}

} // namespace

void VerletSolver::OnStart()
{
    debugLines = &GetScene().System<Engine::DebugDraw>();
    // Constraints are found through this list, so one on a node whose body is not listed is never
    // solved. List order is also the order of solving within a pass.
    for (const auto& ref : bodies) {
        VerletBody* body = ref.Get();
        if (!body)
            continue;
        Engine::Node& node = body->GetNode();
        if (auto* spring = node.GetComponent<VerletSpringConstraint>())
            springConstraints.emplace_back(spring);
        if (auto* fixed = node.GetComponent<VerletFixedDistanceConstraint>())
            fixedDistanceConstraints.emplace_back(fixed);
        if (auto* look = node.GetComponent<VerletLookTowardsConstraint>())
            lookTowardsConstraints.emplace_back(look);
    }
}

// The order is the simulation: LastPosition is saved after locked bodies are refreshed but before inertia and
// the constraints, so a free body's next step carries on with its whole displacement, corrections included.
void VerletSolver::EveryPhysicsStep()
{
    DebugDrawConnections(kFoundColour);
    UpdateCurrentPositions();
    CalculateLocomotionVectors();
    SaveLastPrositions();
    ApplyInertia();
    SolveSpringConstraints();
    SolveFixedDistanceConstraints();
    SolveLookTowardsConstraints();
    ApplyNewPositions();
    DebugDrawConnections(kLeftColour);
}

// Whatever moves a locked body's node drives the simulation from here. Free bodies are not read
// back, so a move made to their nodes from outside is overwritten by ApplyNewPositions.
void VerletSolver::UpdateCurrentPositions()
{
    for (const auto& ref : bodies)
        if (VerletBody* body = ref.Get(); body && body->Locked) {
            Vec3 position = body->GetNode().Position();
            body->CurrentPosition = {position.x, position.z};
        }
}

// LastPosition still holds the point saved in the previous step. A free body saved at x = 1.0 and
// left at 1.2 after corrections gets 0.2 here, and ApplyInertia takes it to 1.4.
void VerletSolver::CalculateLocomotionVectors()
{
    for (const auto& ref : bodies)
        if (VerletBody* body = ref.Get())
            body->LocomotionVector = body->CurrentPosition - body->LastPosition;
}

// Has to follow CalculateLocomotionVectors: saved earlier, the two positions would be equal and
// every displacement zero.
void VerletSolver::SaveLastPrositions()
{
    for (const auto& ref : bodies)
        if (VerletBody* body = ref.Get())
            body->LastPosition = body->CurrentPosition;
}

void VerletSolver::ApplyInertia()
{
    for (const auto& ref : bodies) {
        VerletBody* body = ref.Get();
        // A free body without inertia still moves, but only as far as its constraints push it.
        if (!body || body->Locked || !body->ApplyInertia)
            continue;
        Vec2 old = body->CurrentPosition;
        body->CurrentPosition += body->LocomotionVector;
        DrawMove(*body, old, body->CurrentPosition, kInertiaColour);
    }
}

void VerletSolver::SolveSpringConstraints()
{
    // Each correction works on positions already changed by the ones before it, so solving one
    // connection can upset its neighbour; repeated passes spread the remaining error along the
    // chain.
    for (int pass = 0; pass < solverIterations; ++pass)
        for (const auto& spring : springConstraints) {
            auto [a, b] = BodiesOf(spring);
            if (!a)
                continue;
            // The rest offset is a vector in world axes, so direction counts as well as length: a
            // rest of (1, 0) found at (0, 1) is an error of (-1, 1).
            Vec2 d = (b->CurrentPosition - a->CurrentPosition) - spring->OriginalDistanceVector;
            if (glm::length(d) < kSkipBelow)
                continue;
            // DampeningFactor is the share of the error that survives a pass. At 0.5, an error of
            // 1 on a lone connection is 0.0625 after four passes.
            Vec2 c = d * (1.0f - spring->DampeningFactor);
            // A's lock is tested first: with both locked, B takes the whole correction.
            if (a->Locked) {
                Vec2 old = b->CurrentPosition;
                b->CurrentPosition -= c;
                DrawMove(*b, old, b->CurrentPosition, kSpringBColour);
            } else if (b->Locked) {
                Vec2 old = a->CurrentPosition;
                a->CurrentPosition += c;
                DrawMove(*a, old, a->CurrentPosition, kSpringAColour);
            } else {
                // Equal and opposite halves close the error by c in total and keep the pair's
                // midpoint in place.
                Vec2 oldB = b->CurrentPosition;
                b->CurrentPosition -= c * 0.5f;
                DrawMove(*b, oldB, b->CurrentPosition, kSpringBColour);
                Vec2 oldA = a->CurrentPosition;
                a->CurrentPosition += c * 0.5f;
                DrawMove(*a, oldA, a->CurrentPosition, kSpringAColour);
            }
        }
}

// Runs after the springs, so where the two disagree the length has the last word.
void VerletSolver::SolveFixedDistanceConstraints()
{
    for (int pass = 0; pass < solverIterations; ++pass)
        for (const auto& fixed : fixedDistanceConstraints) {
            auto [a, b] = BodiesOf(fixed);
            if (!a)
                continue;
            Vec2 d = b->CurrentPosition - a->CurrentPosition;
            float target = fixed->TargetDistance;
            if (std::fabs(glm::length(d) - target) < kSkipBelow)
                continue;
            // A difference of 0.00001 or less normalises to zero: coincident bodies meet, never spring apart.
            Vec2 n = Engine::Math::Normalize(d);
            // The free body is placed outright: with A locked at (0, 0), B at (6, 8) and a target
            // of 5, n is (0.6, 0.8) and B lands on (3, 4). If B is locked too, its node stays put
            // and the next step reads its position afresh.
            if (a->Locked) {
                b->CurrentPosition = a->CurrentPosition + n * target;
            } else if (b->Locked) {
                a->CurrentPosition = b->CurrentPosition - n * target;
            } else {
                // Both ends move equally about the midpoint: 0 and 8 on one axis with a target of
                // 4 become 2 and 6.
                Vec2 mid = (a->CurrentPosition + b->CurrentPosition) * 0.5f;
                a->CurrentPosition = mid - n * (target * 0.5f);
                b->CurrentPosition = mid + n * (target * 0.5f);
            }
        }
}

void VerletSolver::SolveLookTowardsConstraints()
{
    for (const auto& look : lookTowardsConstraints) {
        auto [a, b] = BodiesOf(look);
        if (!a)
            continue;
        // The negated difference points from B to A, and a height of 0 keeps the turn level. The
        // rotation is written even when B is locked, since the lock covers position only.
        Vec2 n = Engine::Math::Normalize(b->CurrentPosition - a->CurrentPosition);
        b->GetNode().SetRotation(Engine::Math::LookRotation(Vec3(-n.x, 0, -n.y), Engine::Math::Up));
    }
}

// Free nodes are placed once a step, after all passes, so intermediate positions never reach them.
void VerletSolver::ApplyNewPositions()
{
    for (const auto& ref : bodies)
        if (VerletBody* body = ref.Get(); body && !body->Locked)
            body->GetNode().SetPosition(Vec3(body->CurrentPosition.x, body->DefaultY, body->CurrentPosition.y));
}

// Draws from node positions, not CurrentPosition, so the call before ApplyNewPositions shows the
// step as found and the call after it as left.
void VerletSolver::DebugDrawConnections(Engine::Rgba color)
{
    if (!debugLines || !debugLines->Enabled())
        return;
    for (const auto& ref : bodies) {
        VerletBody* body = ref.Get();
        if (!body)
            continue;
        VerletConnection* connection = body->GetNode().GetComponent<VerletConnection>();
        if (!connection)
            continue;
        VerletBody* a = connection->BodyA.Get();
        VerletBody* b = connection->BodyB.Get();
        if (a && b)
            debugLines->Line(a->GetNode().Position(), b->GetNode().Position(), color);
    }
}

void VerletSolver::DrawMove(const VerletBody& body, Vec2 from, Vec2 to, Engine::Rgba color)
{
    if (debugLines)
        debugLines->Line(Vec3(from.x, body.DefaultY, from.y), Vec3(to.x, body.DefaultY, to.y), color);
}

} // namespace Model::Physics::Verlet_integration
