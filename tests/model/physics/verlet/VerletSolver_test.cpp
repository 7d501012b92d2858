/*
 * Checks the Verlet solver through whole scenes: bodies move in the plane of x and z, start from
 * their nodes, and free ones are written back by the step. The fixture's helpers have an order:
 * bodies first, then links, which measure their rest from the bodies, then the solver, which
 * gathers the constraints when it starts. A test then disturbs a node or a body's stored
 * positions, steps and compares.
 */
#include "model/physics/verlet/VerletSolver.h"

#include "engine/scene/Scene.h"
#include "model/physics/verlet/VerletConnection.h"
#include "engine/debug/DebugDraw.h"

#include <gtest/gtest.h>

#include <vector>

namespace Verlet {

using namespace Model::Physics::Verlet_integration;
using Engine::Rgba;
using Engine::Vec2;
using Engine::Vec3;

// Chooses what Link adds. Designated initialisers must follow the order of declaration, so
// reordering these fields breaks calls such as {.spring = true, .damping = 0.5f}.
struct Links {
    bool spring = false;
    bool fixed = false;
    bool look = false;
    float damping = 0;
};

class VerletSolverTest : public ::testing::Test {
protected:
    VerletSolverTest() { scene.SetRethrowExceptions(true); }

    VerletBody& Body(const char* name, Vec3 position, bool locked = false, bool inertia = true)
    {
        Engine::Node& node = scene.CreateNode(name);
        // Comes before the body is added, because the body has read its plane position and height
        // from the node by the time AddComponentWith returns.
        node.SetPosition(position);
        return node.AddComponentWith<VerletBody>([&](VerletBody& body) {
            body.Locked = locked;
            body.ApplyInertia = inertia;
        });
    }

    // Connection and constraints sit on B's node, measuring from A to B.
    void Link(VerletBody& a, VerletBody& b, Links links)
    {
        Engine::Node& node = b.GetNode();
        auto& connection = node.AddComponentWith<VerletConnection>([&](VerletConnection& c) {
            c.BodyA = a;
            c.BodyB = b;
        });
        if (links.spring)
            node.AddComponentWith<VerletSpringConstraint>([&](VerletSpringConstraint& s) {
                // Set inside the callback, as the constraint measures its rest offset through the
                // connection while it is being added, not on the first step.
                s.Connection = connection;
                s.DampeningFactor = links.damping;
            });
        if (links.fixed)
            node.AddComponentWith<VerletFixedDistanceConstraint>(
                [&](VerletFixedDistanceConstraint& f) { f.Connection = connection; });
        if (links.look)
            node.AddComponentWith<VerletLookTowardsConstraint>(
                [&](VerletLookTowardsConstraint& l) { l.Connection = connection; });
    }

    VerletSolver& Solver(std::vector<VerletBody*> bodies, int iterations = 4)
    {
        return scene.CreateNode("Solver").AddComponentWith<VerletSolver>([&](VerletSolver& s) {
            s.solverIterations = iterations;
            for (VerletBody* body : bodies)
                s.bodies.emplace_back(body);
        });
    }

    // One frame of exactly one physics step.
    void Step() { scene.Step(scene.FixedDeltaTime()); }

    const std::vector<Engine::DebugLine>& Lines() { return scene.System<Engine::DebugDraw>().Lines(); }

    static void ExpectNear(Vec3 actual, Vec3 expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f);
        EXPECT_NEAR(actual.y, expected.y, 1e-5f);
        EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    }

    Engine::Scene scene;
};

TEST_F(VerletSolverTest, BodyTakesItsStartFromItsNodeAndConstraintsTheirRestFromTheNodes)
{
    VerletBody& a = Body("A", {1, 2, 3}, true);
    VerletBody& b = Body("B", {4, 5, 7});
    Link(a, b, {.spring = true, .fixed = true});
    EXPECT_EQ(a.CurrentPosition, Vec2(1, 3));
    EXPECT_EQ(a.LastPosition, Vec2(1, 3));
    EXPECT_EQ(a.DefaultY, 2);
    // Only x and z count: (4 - 1, 7 - 3) = (3, 4), whose length is the target distance 5. The
    // height difference of 3 plays no part.
    EXPECT_EQ(b.GetNode().GetComponent<VerletSpringConstraint>()->OriginalDistanceVector, Vec2(3, 4));
    EXPECT_EQ(b.GetNode().GetComponent<VerletFixedDistanceConstraint>()->TargetDistance, 5);
}

TEST_F(VerletSolverTest, ColumnAtRestStaysExactlyStill)
{
    // Two columns: one vertical (every body at one point of the plane, so every rest offset is zero) and one
    // leaning (offsets in x and z). Each hangs from a locked base and carries every kind of constraint.
    std::vector<VerletBody*> bodies;
    for (Vec3 lean : {Vec3(0, 0.7f, 0), Vec3(0.31f, 0.7f, -0.17f)}) {
        Vec3 base = lean.x == 0 ? Vec3(2, 0.5f, -1) : Vec3(-3.3f, 0.5f, 4.1f);
        VerletBody* below = &Body("Base", base, true);
        bodies.push_back(below);
        for (int i = 1; i <= 4; ++i) {
            VerletBody& body = Body("Slot", base + lean * static_cast<float>(i));
            Link(*below, body, {.spring = true, .fixed = true, .look = true, .damping = 0.3f});
            bodies.push_back(&body);
            below = &body;
        }
    }
    Solver(bodies);
    // One step comes before the snapshot, since the look constraints turn nodes on the first step;
    // from then on nothing may change.
    Step();
    std::vector<Vec3> positions;
    std::vector<Engine::Quat> rotations;
    for (VerletBody* body : bodies) {
        positions.push_back(body->GetNode().Position());
        rotations.push_back(body->GetNode().Rotation());
    }
    for (int i = 0; i < 200; ++i)
        Step();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Compared exactly, not within a tolerance: these bodies keep their inertia, so a rounding
        // error left by one step would be carried into the next and could grow over the 200.
        EXPECT_EQ(bodies[i]->GetNode().Position(), positions[i]) << i;
        EXPECT_EQ(bodies[i]->GetNode().Rotation(), rotations[i]) << i;
        EXPECT_EQ(bodies[i]->LocomotionVector, Vec2(0)) << i;
    }
}

struct SpringCase {
    float damping;
    int iterations;
    float expectedX; // of B, after its locked anchor moved by +1 in x
};

// Each pass removes the share 1 - damping of what is left, so after n passes B has covered 1 minus
// damping to the power n of the anchor's move: with 0.5 and two passes, 1 - 0.25 = 0.75. A
// negative count behaves as zero passes.
TEST_F(VerletSolverTest, SpringPullsTheFreeBodyByTheUndampedShareOfTheOffsetPerPass)
{
    const SpringCase cases[] = {
        {0.0f, 1, 1.0f},  // the whole offset in one pass
        {1.0f, 4, 0.0f},  // inert
        {0.5f, 1, 0.5f},  // half
        {0.5f, 2, 0.75f}, // half, then half of the rest
        {0.0f, 0, 0.0f},  // no passes
        {0.0f, -3, 0.0f},
    };
    for (const SpringCase& c : cases) {
        Engine::Scene local;
        local.SetRethrowExceptions(true);
        Engine::Node& anchorNode = local.CreateNode("A");
        auto& a = anchorNode.AddComponentWith<VerletBody>([](VerletBody& b) { b.Locked = true; });
        Engine::Node& bodyNode = local.CreateNode("B");
        bodyNode.SetPosition({0, 1, 2});
        auto& b = bodyNode.AddComponent<VerletBody>();
        auto& connection = bodyNode.AddComponentWith<VerletConnection>([&](VerletConnection& k) {
            k.BodyA = a;
            k.BodyB = b;
        });
        bodyNode.AddComponentWith<VerletSpringConstraint>([&](VerletSpringConstraint& s) {
            s.Connection = connection;
            s.DampeningFactor = c.damping;
        });
        local.CreateNode("Solver").AddComponentWith<VerletSolver>([&](VerletSolver& s) {
            s.solverIterations = c.iterations;
            s.bodies = {a, b};
        });
        // Moved only after the spring has measured its rest offset of (0, 2). The locked body
        // picks the new place up from its node in the step, which puts the spring off its rest by
        // 1 in x.
        anchorNode.SetPosition({1, 0, 0});
        local.Step(local.FixedDeltaTime());
        EXPECT_FLOAT_EQ(bodyNode.Position().x, c.expectedX) << c.damping << " x" << c.iterations;
        EXPECT_EQ(bodyNode.Position().y, 1); // written at its height
        EXPECT_EQ(bodyNode.Position().z, 2);
    }
}

// The step adds CurrentPosition - LastPosition to the position: (1, -2) plus (1, -2) gives (2,
// -4), and the next step adds the same again. The plane's second coordinate is the node's z, while
// y stays at the starting 3.
TEST_F(VerletSolverTest, FreeBodyCarriesOnWithTheWholeDisplacementOfItsLastStep)
{
    VerletBody& moving = Body("Moving", {0, 3, 0});
    VerletBody& still = Body("Still", {0, 3, 0}, false, false);
    for (VerletBody* body : {&moving, &still}) {
        body->LastPosition = {0, 0};
        body->CurrentPosition = {1, -2}; // as if a constraint had moved it last step
    }
    Solver({&moving, &still});
    Step();
    EXPECT_EQ(moving.GetNode().Position(), Vec3(2, 3, -4));
    EXPECT_EQ(still.GetNode().Position(), Vec3(1, 3, -2)); // no momentum, still written
    Step();
    EXPECT_EQ(moving.GetNode().Position(), Vec3(3, 3, -6));
    EXPECT_EQ(still.GetNode().Position(), Vec3(1, 3, -2));
}

TEST_F(VerletSolverTest, SpringCorrectionsBecomeMomentumOnTheNextStep)
{
    VerletBody& a = Body("A", {0, 0, 0}, true);
    VerletBody& b = Body("B", {0, 0, 1});
    Link(a, b, {.spring = true, .damping = 0.5f});
    Solver({&a, &b}, 1);
    a.GetNode().SetPosition({1, 0, 0});
    Step(); // pulled half way: 0.5
    EXPECT_FLOAT_EQ(b.GetNode().Position().x, 0.5f);
    Step(); // inertia to 1.0, then half of the remaining 0: stays at 1.0
    EXPECT_FLOAT_EQ(b.GetNode().Position().x, 1.0f);
    Step(); // inertia to 1.5 overshoots, pulled back half: 1.25
    EXPECT_FLOAT_EQ(b.GetNode().Position().x, 1.25f);
}

struct FixedCase {
    const char* name;
    bool aLocked;
    Vec2 a, b;
    Vec2 expectedA, expectedB;
};

// Two free bodies share the excess length, while a locked A leaves all of it to B: 3 against a
// target of 1 is 2 too long, so each free body moves 1. Bodies at one point stay there, and a gap
// of 0.000005 is closed, to its middle or onto the locked A, not widened to 1.
TEST_F(VerletSolverTest, FixedDistanceRestoresTheLengthAndNeverPushesCoincidentBodiesApart)
{
    const FixedCase cases[] = {
        {"stretched, free", false, {0, 0}, {3, 0}, {1, 0}, {2, 0}},
        {"stretched, A locked", true, {0, 0}, {0, 3}, {0, 0}, {0, 1}},
        {"coincident, free", false, {2, 2}, {2, 2}, {2, 2}, {2, 2}},
        {"coincident, A locked", true, {2, 2}, {2, 2}, {2, 2}, {2, 2}},
        {"nearly coincident, free", false, {2, 2}, {2.000005f, 2}, {2.0000025f, 2}, {2.0000025f, 2}},
        {"nearly coincident, A locked", true, {2, 2}, {2.000005f, 2}, {2, 2}, {2, 2}},
    };
    for (const FixedCase& c : cases) {
        Engine::Scene local;
        local.SetRethrowExceptions(true);
        // Created one unit apart, so the target distance is 1.
        Engine::Node& nodeA = local.CreateNode("A");
        auto& a = nodeA.AddComponentWith<VerletBody>([&](VerletBody& body) { body.ApplyInertia = false; });
        Engine::Node& nodeB = local.CreateNode("B");
        nodeB.SetPosition({1, 0, 0});
        auto& b = nodeB.AddComponentWith<VerletBody>([&](VerletBody& body) { body.ApplyInertia = false; });
        auto& connection = nodeB.AddComponentWith<VerletConnection>([&](VerletConnection& k) {
            k.BodyA = a;
            k.BodyB = b;
        });
        nodeB.AddComponentWith<VerletFixedDistanceConstraint>(
            [&](VerletFixedDistanceConstraint& f) { f.Connection = connection; });
        auto& solver = local.CreateNode("Solver").AddComponentWith<VerletSolver>([&](VerletSolver& s) {
            s.solverIterations = 1;
            s.bodies = {a, b};
        });
        // Lets the components start without a physics step, so the values set below are what the
        // one explicit solver step works on.
        local.Step(0); // start only
        a.Locked = c.aLocked;
        // A locked body is reloaded from its node in the step, so the node has to agree with the
        // position set on the body.
        nodeA.SetPosition({c.a.x, 0, c.a.y});
        a.CurrentPosition = a.LastPosition = c.a;
        b.CurrentPosition = b.LastPosition = c.b;
        solver.EveryPhysicsStep();
        EXPECT_NEAR(a.CurrentPosition.x, c.expectedA.x, 1e-6f) << c.name;
        EXPECT_NEAR(a.CurrentPosition.y, c.expectedA.y, 1e-6f) << c.name;
        EXPECT_NEAR(b.CurrentPosition.x, c.expectedB.x, 1e-6f) << c.name;
        EXPECT_NEAR(b.CurrentPosition.y, c.expectedB.y, 1e-6f) << c.name;
    }
}

// B takes the whole correction when A is locked, whatever its own lock says: with no damping it
// goes from (0, 1) to (1, 1). The lock keeps that result off the node, and the next step starts
// from the node again.
TEST_F(VerletSolverTest, WithBothBodiesLockedBMovesForTheStepOnlyAndItsNodeIsNotWritten)
{
    VerletBody& a = Body("A", {0, 0, 0}, true);
    VerletBody& b = Body("B", {0, 0, 1}, true);
    Link(a, b, {.spring = true});
    Solver({&a, &b}, 1);
    a.GetNode().SetPosition({1, 0, 0});
    Step();
    EXPECT_EQ(b.CurrentPosition, Vec2(1, 1)); // the locked-A rule moved it
    EXPECT_EQ(b.GetNode().Position(), Vec3(0, 0, 1));
    a.GetNode().SetPosition({0, 0, 0});
    b.GetNode().SetPosition({0, 0, 1});
    Step();
    EXPECT_EQ(b.CurrentPosition, Vec2(0, 1)); // reloaded from its node, at rest again
}

// The direction from B to A is (-3, 0, -4), of length 5, hence (-0.6, 0, -0.8). B and C are
// locked, which holds their position but not their rotation.
TEST_F(VerletSolverTest, LookTowardsTurnsBToFaceA)
{
    VerletBody& a = Body("A", {0, 0, 0}, true);
    VerletBody& b = Body("B", {3, 0, 4}, true);
    VerletBody& c = Body("C", {0, 0, 0}, true); // on A's point: zero direction
    Link(a, b, {.look = true});
    Link(a, c, {.look = true});
    // Turned beforehand, so that the identity expected below proves the step wrote a rotation
    // instead of leaving the starting one.
    c.GetNode().SetRotation(Engine::Math::AngleAxis(90, Engine::Math::Up));
    Solver({&a, &b, &c});
    Step();
    ExpectNear(b.GetNode().Forward(), Vec3(-0.6f, 0, -0.8f));
    ExpectNear(b.GetNode().Up(), Vec3(0, 1, 0));
    EXPECT_EQ(c.GetNode().Rotation(), Engine::Math::Identity); // the host's look rotation of a zero vector
}

// The height is written together with the plane position when a step writes a free node, so
// setting DefaultY changes nothing by itself.
TEST_F(VerletSolverTest, NewDefaultYMovesAFreeNodeOnTheNextStepAndNoEarlier)
{
    VerletBody& a = Body("A", {0, 1, 0}, true);
    VerletBody& b = Body("B", {0, 2, 0});
    Solver({&a, &b});
    Step();
    a.DefaultY = 10;
    b.DefaultY = 5;
    EXPECT_EQ(b.GetNode().Position().y, 2);
    Step();
    EXPECT_EQ(b.GetNode().Position().y, 5);
    EXPECT_EQ(a.GetNode().Position().y, 1); // locked nodes are left alone
}

// The first spring has damping 1 and pulls nothing, while the second would take B to x 1. B
// staying at x 0 shows that the second is ignored.
TEST_F(VerletSolverTest, OnlyTheFirstConstraintOfEachKindOnABodysNodeTakesPartAndOnlyOnesGatheredOnStart)
{
    VerletBody& a = Body("A", {0, 0, 0}, true);
    VerletBody& b = Body("B", {0, 0, 1});
    Link(a, b, {.spring = true, .damping = 1}); // inert, and first
    Link(a, b, {.spring = true, .damping = 0});
    VerletBody& outside = Body("Outside", {0, 0, 2}); // not one of the solver's bodies
    Link(a, outside, {.spring = true});
    VerletSolver& solver = Solver({&a, &b, &outside});
    Step();
    // Three springs exist, but B's node contributes just its first, so one from B and one from
    // Outside remain.
    EXPECT_EQ(solver.SpringConstraints().size(), 2u);
    Link(a, b, {.fixed = true}); // after start: never seen
    a.GetNode().SetPosition({1, 0, 0});
    Step();
    EXPECT_EQ(b.GetNode().Position(), Vec3(0, 0, 1));
    EXPECT_TRUE(solver.FixedDistanceConstraints().empty());
}

TEST_F(VerletSolverTest, DebugLinesShowConnectionsBeforeAndAfterAndEveryMoveInItsColour)
{
    VerletBody& a = Body("A", {0, 0, 0});
    VerletBody& b = Body("B", {0, 0, 1});
    a.ApplyInertia = false;
    Link(a, b, {.spring = true});
    Solver({&a, &b}, 1);
    Step();
    b.CurrentPosition = {0, 3}; // stretched by 2
    // Equal to CurrentPosition, so that the jump is no momentum; left at z 1, inertia would carry
    // B on from 3 to 5 before the spring acts.
    b.LastPosition = {0, 3};
    Step();
    const Rgba yellow{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    std::vector<Rgba> colours;
    for (const auto& line : Lines())
        colours.push_back(line.color);
    EXPECT_EQ(colours, (std::vector<Rgba>{{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}, yellow, {1, 1, 1, 1}}));
    const auto& lines = Lines();
    EXPECT_EQ(lines[0].start, Vec3(0, 0, 0)); // the nodes as the step found them
    EXPECT_EQ(lines[0].end, Vec3(0, 0, 1));
    EXPECT_EQ(lines[2].start, Vec3(0, 0, 3)); // B pulled half of the stretch
    EXPECT_EQ(lines[2].end, Vec3(0, 0, 2));
    EXPECT_EQ(lines[3].start, Vec3(0, 0, 0)); // A pulled the other half
    EXPECT_EQ(lines[3].end, Vec3(0, 0, 1));
    EXPECT_EQ(lines[4].start, Vec3(0, 0, 1)); // as the step left them
    EXPECT_EQ(lines[4].end, Vec3(0, 0, 2));
}

TEST_F(VerletSolverTest, EmptySolverDoesNothingAndDestroyedBodiesArePassedOver)
{
    Solver({});
    Step();
    EXPECT_TRUE(Lines().empty());

    VerletBody& a = Body("A", {0, 0, 0}, true);
    VerletBody& b = Body("B", {0, 0, 1});
    VerletBody& c = Body("C", {0, 0, 2});
    Link(a, b, {.spring = true, .fixed = true, .look = true});
    Link(b, c, {.spring = true, .fixed = true, .look = true});
    Solver({&a, &b, &c});
    Step();
    // Destroy only queues the node; the following step finishes the frame and removes B together
    // with the A-B link on its node. The B-C link sits on C and stays, with a dead body at one
    // end.
    scene.Destroy(b.GetNode());
    Step();
    a.GetNode().SetPosition({1, 0, 0});
    Step();
    EXPECT_EQ(c.GetNode().Position(), Vec3(0, 0, 2)); // its partner is gone: no constraint holds it
}

} // namespace Verlet
