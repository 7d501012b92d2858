/*
 * Checks overlapping colliders against written-out logs of contact callbacks. A spy on a node
 * appends lines such as "A enter B" to a shared log and may react in the middle of a delivery; a
 * test moves nodes, steps the scene and takes the lines heard since the last look. This fixes the
 * order of callbacks, the effect of handlers that destroy or deactivate colliders, the reach of
 * each shape, and the rules for layers and queries. The crowd test at the end keeps sets of
 * touched nodes instead and compares them with plain distances after each random step.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using Engine::Collider;
using Engine::EColliderShape;
using Engine::Node;
using Engine::PhysicsWorld;
using Engine::Scene;
using Engine::Vec3;
using Log = std::vector<std::string>;

namespace {

// Logs "<own node> <phase> <other node>" and may react to a contact.
class ContactSpy final : public Engine::Component {
public:
    // Not owned, and set before the first contact, since Record writes straight through it.
    // Sharing one log between spies makes the order across nodes visible.
    Log* log = nullptr;
    // Left empty by tests that just listen; when set, it runs inside the delivery and can change
    // the scene in mid-step.
    std::function<void(const std::string& phase, Collider& other)> react;

    void OnContactEnter(Collider& other) override { Record("enter", other); }
    void OnContactStay(Collider& other) override { Record("stay", other); }
    void OnContactExit(Collider& other) override { Record("exit", other); }

private:
    void Record(const std::string& phase, Collider& other)
    {
        // Logged before react runs, because a reaction may cause exits at once, and those lines
        // have to follow the callback that caused them.
        log->push_back(GetNode().Name() + " " + phase + " " + other.GetNode().Name());
        if (react)
            react(phase, other);
    }
};

class PhysicsWorldTest : public ::testing::Test {
protected:
    // Lets an exception thrown in a handler leave Step and fail the test instead of ending up in
    // the log.
    PhysicsWorldTest() { scene.SetRethrowExceptions(true); }

    // Relies on a new collider being a sphere and a trigger. Two nodes of the default radius 0.5
    // touch up to a distance of 1.
    Node& Trigger(const std::string& name, Vec3 position, float radius = 0.5f, Node* parent = nullptr)
    {
        Node& node = scene.CreateNode(name, parent);
        node.SetPosition(position);
        node.AddComponent<Collider>().radius = radius;
        node.AddComponent<ContactSpy>().log = &log;
        return node;
    }
    ContactSpy& Spy(Node& node) { return *node.GetComponent<ContactSpy>(); }
    PhysicsWorld& World() { return scene.System<PhysicsWorld>(); }
    // Passes exactly one fixed step of time, so each call stands for one physics step.
    void Step() { scene.Step(scene.FixedDeltaTime()); }
    // Empties the log as well, so each expectation covers just the lines since the previous call.
    Log Take() { return std::exchange(log, {}); }

    // Declared before the scene and so destroyed after it: spies hold pointers to this log for as
    // long as the scene lives.
    Log log;
    Scene scene;
};

} // namespace

TEST_F(PhysicsWorldTest, EnterStayAndExitFollowTheOverlapStepByStep)
{
    Trigger("A", Vec3(0));
    Node& b = Trigger("B", Vec3(3, 0, 0));
    Step();
    EXPECT_EQ(Take(), Log{});

    // 0.8 is less than the two radii together, 1, whereas the 3 before was well apart.
    b.SetPosition(Vec3(0.8f, 0, 0));
    Step();
    // Both sides hear of a pair, the collider that joined first being told first.
    EXPECT_EQ(Take(), (Log{"A enter B", "B enter A"}));
    Step();
    EXPECT_EQ(Take(), (Log{"A stay B", "B stay A"}));

    // The exit comes in the very step the overlap ends, not a step or two later.
    b.SetPosition(Vec3(3, 0, 0));
    Step();
    EXPECT_EQ(Take(), (Log{"A exit B", "B exit A"}));
    Step();
    EXPECT_EQ(Take(), Log{});
}

TEST_F(PhysicsWorldTest, AStepDeliversExitsThenEntersThenStaysInJoinOrder)
{
    Trigger("A", Vec3(0));
    Trigger("B", Vec3(0.5f, 0, 0));
    Node& c = Trigger("C", Vec3(-0.5f, 0, 0));
    Node& d = Trigger("D", Vec3(0, 5, 0));
    Step();
    // Pairs are sorted by the joining order of their members: (A, B), (A, C), (B, C). B and C are
    // exactly 1 apart, the sum of their radii, and that still counts as touching.
    EXPECT_EQ(Take(), (Log{"A enter B", "B enter A", "A enter C", "C enter A", "B enter C", "C enter B"}));

    c.SetPosition(Vec3(0, -5, 0));
    // D now lies 0.5 from A and about 0.71 from B, so it enters both while C leaves both, and the
    // pair (A, B) just goes on.
    d.SetPosition(Vec3(0, 0.5f, 0));
    Step();
    EXPECT_EQ(Take(), (Log{"A exit C", "C exit A", "B exit C", "C exit B", "A enter D", "D enter A", "B enter D",
                           "D enter B", "A stay B", "B stay A"}));
}

TEST_F(PhysicsWorldTest, MovingAParentCarriesItsChildCollider)
{
    Trigger("A", Vec3(0));
    Node& body = scene.CreateNode("Body");
    body.SetPosition(Vec3(10, 0, 0));
    // The position is in world space: Hand gets an offset of 1 from Body, which stands at 10.
    Trigger("Hand", Vec3(11, 0, 0), 0.5f, &body);
    Step();
    EXPECT_EQ(Take(), Log{});

    // Hand itself is not touched; its offset of 1 carries it to 0, onto A.
    body.SetPosition(Vec3(-1, 0, 0));
    Step();
    EXPECT_EQ(Take(), (Log{"A enter Hand", "Hand enter A"}));
}

TEST_F(PhysicsWorldTest, DeactivationEndsOverlapsAtOnceOnBothSides)
{
    Trigger("A", Vec3(0));
    Node& b = Trigger("B", Vec3(0.5f, 0, 0));
    Step();
    Take();

    b.SetActive(false);
    // No step lies between: deactivating delivers the exits itself, and both nodes still exist to
    // hear them.
    EXPECT_EQ(Take(), (Log{"A exit B", "B exit A"}));
    EXPECT_FALSE(b.GetComponent<Collider>()->InWorld());
    Step();
    EXPECT_EQ(Take(), Log{});

    // Coming back is different from leaving: the overlap is found by the next step and heard as a
    // new enter.
    b.SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Log{"A enter B", "B enter A"}));
}

TEST_F(PhysicsWorldTest, DestructionEndsOverlapsWithoutCallingTheDestroyedSide)
{
    struct Case {
        const char* name;
        std::function<void(Scene&, Node& victim)> destroy;
        Log expected; // the step in which destruction happens
    };
    // A deferred destruction lets the step deliver its stays first and then ends the pair; an
    // immediate one is over before the step, so no stay is heard. In each case the survivor A
    // alone hears the exit.
    const Case cases[] = {
        {"deferred", [](Scene& s, Node& n) { s.Destroy(n); }, {"A stay B", "B stay A", "A exit B"}},
        {"immediate", [](Scene& s, Node& n) { s.DestroyImmediate(n); }, {"A exit B"}},
        {"parent deferred", [](Scene& s, Node& n) { s.Destroy(*n.Parent()); }, {"A stay B", "B stay A", "A exit B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene local;
        local.SetRethrowExceptions(true);
        Log calls;
        auto make = [&](const char* name, Vec3 position, Node* parent) -> Node& {
            Node& node = local.CreateNode(name, parent);
            node.SetPosition(position);
            node.AddComponent<Collider>();
            node.AddComponent<ContactSpy>().log = &calls;
            return node;
        };
        make("A", Vec3(0), nullptr);
        Node& parent = local.CreateNode("Parent");
        Node& b = make("B", Vec3(0.5f, 0, 0), &parent);
        local.Step(local.FixedDeltaTime());
        // Drops the enters of the first step, so that the expected log starts with the
        // destruction.
        calls.clear();

        c.destroy(local, b);
        local.Step(local.FixedDeltaTime());
        EXPECT_EQ(calls, c.expected);
        calls.clear();
        // A second step shows that the exit is not repeated and that nothing is left of the pair.
        local.Step(local.FixedDeltaTime());
        EXPECT_EQ(calls, Log{});
        EXPECT_EQ(local.System<PhysicsWorld>().ColliderCount(), 1u);
    }
}

TEST_F(PhysicsWorldTest, AHandlerDestroyingTheOtherSideStopsItsDelivery)
{
    Node& a = Trigger("A", Vec3(0));
    Node& b = Trigger("B", Vec3(0.5f, 0, 0));
    // Runs when the pair is half delivered: A has heard the enter and B would be next.
    Spy(a).react = [&](const std::string& phase, Collider&) {
        if (phase == "enter")
            scene.DestroyImmediate(b);
    };
    Step();
    // B never heard the enter, so it is owed nothing; its freed spy must not be reached either.
    EXPECT_EQ(Take(), (Log{"A enter B", "A exit B"}));
    Step();
    EXPECT_EQ(Take(), Log{});
}

TEST_F(PhysicsWorldTest, AHandlerDeactivatingItsOwnNodeEndsThePairForWhoeverHeardIt)
{
    Node& a = Trigger("A", Vec3(0));
    Trigger("B", Vec3(0.5f, 0, 0));
    Trigger("C", Vec3(-0.5f, 0, 0));
    // Waits for B, which is A's first pair in order, so A leaves while its pair with C is still to
    // come.
    Spy(a).react = [&](const std::string& phase, Collider& other) {
        if (phase == "enter" && other.GetNode().Name() == "B")
            a.SetActive(false);
    };
    Step();
    // A left before the pair (A, C) was delivered: neither side hears of it.
    EXPECT_EQ(Take(), (Log{"A enter B", "A exit B", "B enter C", "C enter B"}));
    Step();
    // B and C, exactly 1 apart, were never affected by A's leaving and carry on.
    EXPECT_EQ(Take(), (Log{"B stay C", "C stay B"}));
}

TEST_F(PhysicsWorldTest, AStayHandlerDeactivatingAColliderCancelsItsPairsLaterInTheStep)
{
    Node& a = Trigger("A", Vec3(0));
    Trigger("B", Vec3(0.5f, 0, 0));
    Node& c = Trigger("C", Vec3(-0.5f, 0, 0));
    Step();
    Take();
    // Set after the first step, so that the three pairs already exist and the next step consists
    // of stays.
    Spy(a).react = [&](const std::string& phase, Collider& other) {
        if (phase == "stay" && other.GetNode().Name() == "B")
            c.SetActive(false);
    };
    // The reaction runs between the two halves of (A, B), so the four exits of C's pairs are
    // logged before "B stay A".
    Step();
    // C's pairs come after (A, B) in the step's stays; they ended at once and are not delivered as stays.
    EXPECT_EQ(Take(), (Log{"A stay B", "A exit C", "C exit A", "B exit C", "C exit B", "B stay A"}));
}

TEST_F(PhysicsWorldTest, AnExceptionInAHandlerIsLoggedWithItsPhaseAndTheOtherSideStillHears)
{
    // Overrides the fixture's setting, with which the exception would leave Step instead of being
    // logged.
    scene.SetRethrowExceptions(false);
    Node& a = Trigger("A", Vec3(0));
    Trigger("B", Vec3(0.5f, 0, 0));
    Spy(a).react = [](const std::string&, Collider&) { throw std::runtime_error("boom"); };
    Engine::ScopedLogCapture capture;
    Step();
    // A's line is there because the spy logs before it throws; B's line shows that the delivery
    // went on.
    EXPECT_EQ(Take(), (Log{"A enter B", "B enter A"}));
    // The logged name is that of the component that threw, the spy, followed by the phase.
    EXPECT_EQ(capture.Errors(),
              Log{"[Scene] Exception in " + std::string(Spy(a).FullTypeName()) + " (contact enter): boom"});
}

TEST_F(PhysicsWorldTest, SceneTeardownCallsNoHandler)
{
    // Held by pointer so that the scene can be destroyed in the middle of the test, while the log
    // is still there to read.
    auto owned = std::make_unique<Scene>();
    Log calls;
    for (const char* name : {"A", "B"}) {
        Node& node = owned->CreateNode(name);
        node.AddComponent<Collider>();
        node.AddComponent<ContactSpy>().log = &calls;
    }
    // Brings the two nodes, both left at their default position, into contact; without this step
    // no exit could be due at teardown.
    owned->Step(owned->FixedDeltaTime());
    calls.clear();
    owned.reset();
    EXPECT_EQ(calls, Log{});
}

TEST_F(PhysicsWorldTest, LayersCollideUnlessTheMatrixSaysOtherwise)
{
    struct Case {
        const char* layerA;
        const char* layerB;
        bool contact;
    };
    const Case cases[] = {
        {"Default", "Default", true},
        {"Default", "trigger", true},
        {"trigger", "Default", true},
        {"trigger", "trigger", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layerA) + " / " + c.layerB);
        Scene local;
        Engine::Layers& layers = local.GetLayers();
        // The layer has to be defined before its name can be used for the matrix or for a node.
        layers.Define("trigger");
        // Turns off this one pairing; trigger against Default stays on, whichever side has which,
        // as the cases check both ways round.
        local.System<PhysicsWorld>().SetLayerCollision("trigger", "trigger", false);
        Log calls;
        for (auto [name, layer] : {std::pair{"A", c.layerA}, std::pair{"B", c.layerB}}) {
            Node& node = local.CreateNode(name);
            node.SetLayer(layers.NameToLayer(layer));
            node.AddComponent<Collider>();
            node.AddComponent<ContactSpy>().log = &calls;
        }
        local.Step(local.FixedDeltaTime());
        EXPECT_EQ(calls, c.contact ? (Log{"A enter B", "B enter A"}) : Log{});
    }
}

TEST_F(PhysicsWorldTest, ChangingALayerOrTheMatrixEndsOrStartsOverlapsAtTheNextStep)
{
    const int trigger = scene.GetLayers().Define("trigger");
    World().SetLayerCollision(trigger, trigger, false);
    Node& a = Trigger("A", Vec3(0));
    Node& b = Trigger("B", Vec3(0.5f, 0, 0));
    Step();
    Take();

    a.SetLayer(trigger);
    // Both nodes have to change: with just one of them on the new layer the pair would be trigger
    // against Default, which still collides.
    b.SetLayer(trigger);
    Step();
    // Neither node moved; the change of layer alone ends the pair, and at the step rather than at
    // once as deactivation does.
    EXPECT_EQ(Take(), (Log{"A exit B", "B exit A"}));

    // Reaches by name the same entry that was set by number above.
    World().SetLayerCollision("trigger", "trigger", true);
    EXPECT_TRUE(World().LayersCollide(trigger, trigger));
    Step();
    EXPECT_EQ(Take(), (Log{"A enter B", "B enter A"}));
}

TEST_F(PhysicsWorldTest, UnknownLayerNamesAreLoggedAndChangeNothing)
{
    Engine::ScopedLogCapture capture;
    World().SetLayerCollision("Default", "ghosts", false);
    EXPECT_EQ(capture.Errors(), Log{"[PhysicsWorld] No layer is named \"ghosts\""});
    EXPECT_TRUE(World().LayersCollide(0, 0));
    try {
        // 32 is the first number without a bit in a 32-bit layer mask. A number out of range
        // throws, whereas an unknown name is just logged.
        World().SetLayerCollision(0, 32, false);
        FAIL() << "no exception";
    } catch (const Engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "[PhysicsWorld] LAYER OUT OF RANGE");
    }
}

TEST_F(PhysicsWorldTest, OnlyMovedCollidersAreSynced)
{
    Node& a = Trigger("A", Vec3(0));
    Trigger("B", Vec3(5, 0, 0));
    Node& parent = scene.CreateNode("Parent");
    Trigger("Child", Vec3(10, 0, 0), 0.5f, &parent);
    Step();
    // Each of the three colliders is synced once when it joins; the two steps at rest that follow
    // add nothing.
    EXPECT_EQ(World().SyncCount(), 3u);
    Step();
    Step();
    EXPECT_EQ(World().SyncCount(), 3u);

    a.SetPosition(Vec3(0, 1, 0));
    a.SetPosition(Vec3(0, 2, 0)); // twice in one step is still one sync
    Step();
    EXPECT_EQ(World().SyncCount(), 4u);

    // Parent has no collider of its own, so moving it costs one sync, that of Child.
    parent.SetPosition(Vec3(1, 0, 0));
    Step();
    EXPECT_EQ(World().SyncCount(), 5u);

    // Asks for a sync without any movement. It counts once: the step after the next adds nothing
    // more.
    a.GetComponent<Collider>()->Refresh();
    Step();
    EXPECT_EQ(World().SyncCount(), 6u);
    Step();
    EXPECT_EQ(World().SyncCount(), 6u);
}

TEST_F(PhysicsWorldTest, ResizingOrReshapingAnActiveColliderTakesEffectWhenSynced)
{
    Trigger("A", Vec3(0));
    Node& b = Trigger("B", Vec3(2, 0, 0));
    Step();
    EXPECT_EQ(Take(), Log{});

    // The radius grows to 0.5 * 3 = 1.5, which with A's 0.5 just spans the distance of 2.
    b.SetLocalScale(Vec3(3));
    Step();
    EXPECT_EQ(Take(), (Log{"A enter B", "B enter A"}));

    b.SetLocalScale(Vec3(1));
    Collider& collider = *b.GetComponent<Collider>();
    collider.shape = EColliderShape::Box;
    // No Refresh is called, because the change of scale above already brings a sync. The box runs
    // from 2 - 1.6 = 0.4 and so still reaches A, which ends at 0.5; the pair never lapsed at a
    // step, hence a stay.
    collider.size = Vec3(3.2f, 1, 1);
    Step();
    EXPECT_EQ(Take(), (Log{"A stay B", "B stay A"}));

    collider.size = Vec3(1);
    // Only a field changed and the node did not move, so the sync has to be asked for. The box now
    // starts at 1.5, clear of A.
    collider.Refresh();
    Step();
    EXPECT_EQ(Take(), (Log{"A exit B", "B exit A"}));
}

TEST(PhysicsWorldShapes, ShapesFollowTheirFieldsAndTheNodesPlacement)
{
    // One row describes one collider and one small probe; touches says whether the probe should
    // report it.
    struct Case {
        const char* name;
        EColliderShape shape;
        Vec3 center;
        Vec3 size;  // box
        // The capsule's long axis: 0 is x, 1 is y, 2 is z.
        int direction;
        Vec3 scale;
        float rotationZDegrees;
        Vec3 probe; // where a sphere of radius 0.05 sits
        bool touches;
    };
    const Vec3 one{1};
    const auto sphere = EColliderShape::Sphere;
    const auto box = EColliderShape::Box;
    const auto capsule = EColliderShape::Capsule;
    // Radius and height are left at their defaults, which the cases take as 0.5 and 2. With the
    // probe's 0.05 a sphere reaches 0.55, so 0.5 touches and 0.6 does not; a capsule's tip reaches
    // 1.05, so 1.0 touches and 1.1 does not.
    const Case cases[] = {
        {"sphere surface", sphere, Vec3(0), one, 1, one, 0, Vec3(0.5f, 0, 0), true},
        {"sphere outside", sphere, Vec3(0), one, 1, one, 0, Vec3(0.6f, 0, 0), false},
        {"sphere scaled", sphere, Vec3(0), one, 1, Vec3(2), 0, Vec3(1.0f, 0, 0), true},
        {"sphere takes the largest scale", sphere, Vec3(0), one, 1, Vec3(1, 3, 1), 0, Vec3(1.4f, 0, 0), true},
        {"sphere center offset", sphere, Vec3(0, 2, 0), one, 1, one, 0, Vec3(0, 2.5f, 0), true},
        {"sphere center offset leaves origin", sphere, Vec3(0, 2, 0), one, 1, one, 0, Vec3(0), false},
        {"center offset is scaled", sphere, Vec3(0, 1, 0), one, 1, Vec3(2), 0, Vec3(0, 2, 0), true},
        {"box long side", box, Vec3(0), Vec3(2, 1, 1), 1, one, 0, Vec3(1.0f, 0, 0), true},
        {"box short side", box, Vec3(0), Vec3(2, 1, 1), 1, one, 0, Vec3(0, 0.6f, 0), false},
        {"box rotated", box, Vec3(0), Vec3(2, 1, 1), 1, one, 90, Vec3(0, 1.0f, 0), true},
        {"box rotated short side", box, Vec3(0), Vec3(2, 1, 1), 1, one, 90, Vec3(0.6f, 0, 0), false},
        {"box scaled", box, Vec3(0), one, 1, Vec3(1, 4, 1), 0, Vec3(0, 2.0f, 0), true},
        {"thin box", box, Vec3(0), Vec3(1, 0.01f, 1), 1, one, 0, Vec3(0, 0.05f, 0), true},
        {"capsule y tip", capsule, Vec3(0), one, 1, one, 0, Vec3(0, 1.0f, 0), true},
        {"capsule y beyond tip", capsule, Vec3(0), one, 1, one, 0, Vec3(0, 1.1f, 0), false},
        {"capsule y side", capsule, Vec3(0), one, 1, one, 0, Vec3(0.5f, 0.4f, 0), true},
        {"capsule x tip", capsule, Vec3(0), one, 0, one, 0, Vec3(1.0f, 0, 0), true},
        {"capsule x across", capsule, Vec3(0), one, 0, one, 0, Vec3(0, 0.6f, 0), false},
        {"capsule z tip", capsule, Vec3(0), one, 2, one, 0, Vec3(0, 0, 1.0f), true},
        {"capsule length scaled", capsule, Vec3(0), one, 1, Vec3(1, 2, 1), 0, Vec3(0, 2.0f, 0), true},
        {"capsule radius scaled", capsule, Vec3(0), one, 1, Vec3(2, 1, 1), 0, Vec3(1.0f, 0, 0), true},
        {"capsule rotated tip", capsule, Vec3(0), one, 1, one, 90, Vec3(1.0f, 0, 0), true},
        {"capsule rotated across", capsule, Vec3(0), one, 1, one, 90, Vec3(0, 0.6f, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Log calls;
        Node& shaped = scene.CreateNode("Shaped");
        // Scale acts differently on each shape: a sphere takes the largest axis, 0.5 * 3 = 1.5, a
        // box scales each side, 0.5 * 4 = 2, and a capsule scales its length along its axis and
        // its radius across it.
        shaped.SetLocalScale(c.scale);
        // A turn of 90 degrees about z carries x to y, so the box's long side then reaches (0, 1,
        // 0) and the upright capsule lies along x.
        shaped.SetRotation(glm::angleAxis(glm::radians(c.rotationZDegrees), Vec3(0, 0, 1)));
        Collider& collider = shaped.AddComponent<Collider>();
        // Set after the component was added but before the step, early enough for the shape to be
        // built from them.
        collider.shape = c.shape;
        collider.center = c.center;
        collider.size = c.size;
        collider.direction = c.direction;
        Node& probe = scene.CreateNode("Probe");
        probe.SetPosition(c.probe);
        probe.AddComponent<Collider>().radius = 0.05f;
        // Only the probe listens, so a contact gives a single line, although Shaped joined first.
        probe.AddComponent<ContactSpy>().log = &calls;
        scene.Step(scene.FixedDeltaTime());
        EXPECT_EQ(calls, c.touches ? Log{"Probe enter Shaped"} : Log{});
    }
}

// Two capsules of radius 0.5 whose segments are 2 long: A stands upright at the origin, B lies where each case says.
TEST(PhysicsWorldShapes, CapsulesTouchWhereTheirSegmentsComeWithinBothRadii)
{
    struct Case {
        const char* name;
        Vec3 position;
        float rotationZDegrees;
        bool touches;
    };
    // The limit is the sum of the radii, 1, between the closest points of the segments. End to end
    // that makes 1 + 1 + 1 = 3 between centres. Lying at the top, B's segment starts at 1.95 - 1 =
    // 0.95 from A's upper end and touches; from 2.05 it starts at 1.05 and does not.
    const Case cases[] = {
        {"side by side", Vec3(0.99f, 0.3f, 0), 0, true},
        {"side by side apart", Vec3(1.01f, 0.3f, 0), 0, false},
        {"end to end", Vec3(0, 2.99f, 0), 0, true},
        {"end to end apart", Vec3(0, 3.01f, 0), 0, false},
        {"crossing in front", Vec3(0, 0.5f, 0.99f), 90, true},
        {"crossing apart", Vec3(0, 0.5f, 1.01f), 90, false},
        {"lying at the top", Vec3(1.95f, 1.0f, 0), 90, true},
        {"lying beyond the top", Vec3(2.05f, 1.0f, 0), 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Log calls;
        auto capsule = [&](const char* name, Vec3 position, float degrees) -> Node& {
            Node& node = scene.CreateNode(name);
            node.SetPosition(position);
            node.SetRotation(glm::angleAxis(glm::radians(degrees), Vec3(0, 0, 1)));
            Collider& collider = node.AddComponent<Collider>();
            collider.shape = EColliderShape::Capsule;
            collider.radius = 0.5f;
            // The height includes the round ends: 3 - 2 * 0.5 leaves the segment of 2.
            collider.height = 3.0f;
            return node;
        };
        capsule("A", Vec3(0), 0).AddComponent<ContactSpy>().log = &calls;
        capsule("B", c.position, c.rotationZDegrees);
        scene.Step(scene.FixedDeltaTime());
        EXPECT_EQ(calls, c.touches ? Log{"A enter B"} : Log{});
    }
}

TEST_F(PhysicsWorldTest, OnlyPairsWithATriggerOnTwoNodesAreReported)
{
    Node& a = Trigger("A", Vec3(0));
    Node& b = Trigger("B", Vec3(0.5f, 0, 0));
    // Two volumes that are both solid report nothing, so any line in the log has to come from the
    // volume added below.
    a.GetComponent<Collider>()->isTrigger = false;
    b.GetComponent<Collider>()->isTrigger = false;
    a.AddComponent<Collider>(); // a trigger, which never touches A's other volume
    Step();
    // The pair is B and A's second volume, which joined after B.
    EXPECT_EQ(Take(), (Log{"B enter A", "A enter B"}));

    scene.DestroyImmediate(a);
    // A's spy went with its node, so B alone hears the end of the pair.
    EXPECT_EQ(Take(), Log{"B exit A"});
}

TEST_F(PhysicsWorldTest, OverlapSphereFindsCollidersOfTheMaskAsTheyStandNow)
{
    const int trigger = scene.GetLayers().Define("trigger");
    World().SetLayerCollision(trigger, 0, false); // the matrix is for pairs, not queries
    Node& a = Trigger("A", Vec3(0));
    Node& b = Trigger("B", Vec3(1, 0, 0));
    b.SetLayer(trigger);
    Node& c = Trigger("C", Vec3(9, 0, 0));
    Step();

    // About 0.8 from the query's centre, within 0.6 + 0.5 = 1.1, but found only if the query syncs
    // moved colliders first.
    c.SetPosition(Vec3(0.5f, 0.8f, 0)); // not stepped yet
    std::vector<Collider*> found;
    World().OverlapSphere(Vec3(0.5f, 0, 0), 0.6f, ~0u, found);
    EXPECT_EQ(found, (std::vector<Collider*>{a.GetComponent<Collider>(), b.GetComponent<Collider>(),
                                             c.GetComponent<Collider>()}));
    // The vector still holds three entries from the first query; a result of one shows that it is
    // replaced, not added to.
    World().OverlapSphere(Vec3(0.5f, 0, 0), 0.6f, 1u << trigger, found);
    EXPECT_EQ(found, std::vector<Collider*>{b.GetComponent<Collider>()});

    Take();
    Step(); // the query's sync still counts as a move for the step
    // B is as far from C as A is, about 0.94, but its layer ignores theirs, so that pair stays
    // silent even though the query found both.
    EXPECT_EQ(Take(), (Log{"A enter C", "C enter A"}));
}

// Rack slots and the corpses on them overlap by the thousand and nobody on them listens: such pairs must not be
// found, kept or delivered, yet a listener added later hears the overlap that was there all along.
TEST_F(PhysicsWorldTest, PairsNobodyListensToAreNotKeptUntilAListenerArrives)
{
    // Makes a collider without a spy, so its node has no component that handles contacts.
    auto deaf = [&](const std::string& name, Vec3 position) -> Node& {
        Node& node = scene.CreateNode(name);
        node.SetPosition(position);
        node.AddComponent<Collider>();
        return node;
    };
    deaf("Slot", Vec3(0));
    Node& corpse = deaf("Corpse", Vec3(0.3f, 0, 0));
    Node& listener = Trigger("Detector", Vec3(5, 0, 0));
    Step();
    Step();
    // Slot and Corpse lie 0.3 apart and do overlap, but neither listens.
    EXPECT_EQ(World().ContactCount(), 0u);

    listener.SetPosition(Vec3(0.2f, 0, 0));
    Step();
    EXPECT_EQ(Take(), (Log{"Detector enter Slot", "Detector enter Corpse"}));
    // The detector's two pairs; the one between Slot and Corpse is still not kept.
    EXPECT_EQ(World().ContactCount(), 2u);

    // Makes the old overlap with Slot worth keeping, so it is heard as an enter. The pair with the
    // detector was kept already, so the new spy's first word from it is a stay.
    corpse.AddComponent<ContactSpy>().log = &log;
    Step();
    EXPECT_EQ(Take(), (Log{"Corpse enter Slot", "Detector stay Slot", "Corpse stay Detector", "Detector stay Corpse"}));
}

// A collider that leaves takes up its old body when it comes back, and joins the order as a newcomer.
TEST_F(PhysicsWorldTest, AColliderThatComesBackJoinsAsNewAndHearsItsOverlapsAgain)
{
    Node& a = Trigger("A", Vec3(0));
    Trigger("B", Vec3(0.5f, 0, 0));
    Step();
    EXPECT_EQ(Take(), (Log{"A enter B", "B enter A"}));

    a.SetActive(false);
    EXPECT_EQ(Take(), (Log{"A exit B", "B exit A"}));
    Step();
    a.SetActive(true);
    Step();
    // The order is now B, A: by returning, A gave up its earlier place.
    EXPECT_EQ(Take(), (Log{"B enter A", "A enter B"}));
    Step();
    EXPECT_EQ(Take(), (Log{"B stay A", "A stay B"}));
    // The return did not leave a second entry for A behind.
    EXPECT_EQ(World().ColliderCount(), 2u);
}

namespace {

// Keeps the set of nodes its node is in contact with, as the contacts say.
class ContactSet final : public Engine::Component {
public:
    // Nodes are told apart by address and not read through. A destroyed node has to leave by an
    // exit, before its address could serve another node.
    std::set<const Node*> touching;
    int mistakes = 0; // an enter for a pair already heard, or an exit for one never heard

    // insert tells whether the node was new, so a repeated enter adds one mistake.
    void OnContactEnter(Collider& other) override { mistakes += !touching.insert(&other.GetNode()).second; }
    // erase returns how many entries it removed; 0 means an exit without an enter.
    void OnContactExit(Collider& other) override { mistakes += touching.erase(&other.GetNode()) != 1; }
};

} // namespace

// Colliders wander, jump, rest, leave, come back, die and are born, many at a time, among resting deaf ones.
// After every step each listener's contacts are what the distances say; pairs within a hair of touching are not
// judged.
TEST(PhysicsWorldCrowd, ContactsMatchTheDistancesThroughMovesDeparturesAndArrivals)
{
    Scene scene;
    scene.SetRethrowExceptions(true);
    // A fixed seed repeats the same moves in each run, so a failure at a given step can be
    // reproduced.
    Engine::Random random(7);
    auto uniform = [&](float low, float high) { return random.Range(low, high); };
    // The upper bound of the integer range is exclusive, so the size itself is right; the list
    // must not be empty.
    auto pick = [&](const std::vector<Node*>& nodes) { return nodes[random.Range(0, static_cast<int>(nodes.size()))]; };
    std::vector<Node*> listeners;
    std::vector<Node*> everyone;
    int born = 0;
    auto create = [&](bool listens) {
        std::string name = "n";
        name += std::to_string(born++);
        Node& node = scene.CreateNode(name);
        // Everything lies in the plane y = 0, which crowds 750 colliders into 30 by 30 and gives
        // many contacts.
        node.SetPosition({uniform(0, 30), 0, uniform(0, 30)});
        node.AddComponent<Collider>().radius = uniform(0.2f, 1.5f);
        if (listens) {
            node.AddComponent<ContactSet>();
            listeners.push_back(&node);
        }
        everyone.push_back(&node);
    };
    for (int i = 0; i < 600; ++i)
        create(false);
    for (int i = 0; i < 150; ++i)
        create(true);

    for (int step = 0; step < 300; ++step) {
        for (Node* node : listeners) {
            // One roll decides for each listener: half of them shuffle a little, 2 in 100 jump, 2
            // in 100 switch between active and inactive, and the rest stay still.
            const float roll = uniform(0, 1);
            if (roll < 0.5f)
                node->SetPosition(node->Position() + Vec3(uniform(-0.15f, 0.15f), 0, uniform(-0.15f, 0.15f)));
            else if (roll < 0.52f)
                node->SetPosition({uniform(0, 30), 0, uniform(0, 30)});
            else if (roll < 0.54f)
                node->SetActive(!node->ActiveSelf());
        }
        for (int k = 0; k < 3; ++k) { // some deaf ones are picked up and put down elsewhere
            Node* node = pick(everyone);
            // A listener that is picked is left alone, so fewer than three nodes may move here.
            if (!node->GetComponent<ContactSet>())
                node->SetPosition({uniform(0, 30), 0, uniform(0, 30)});
        }
        if (step % 10 == 5) { // a listener dies and another is born
            Node* dying = pick(listeners);
            // Taken out of both lists before it is destroyed, since later loops follow these
            // pointers. The new listener created below keeps the number at 150.
            std::erase(listeners, dying);
            std::erase(everyone, dying);
            scene.DestroyImmediate(*dying);
            create(true);
        }
        scene.Step(scene.FixedDeltaTime());

        for (Node* node : listeners) {
            const auto& heard = node->GetComponent<ContactSet>();
            ASSERT_EQ(heard->mistakes, 0) << node->Name() << " at step " << step;
            if (!node->ActiveInHierarchy()) {
                // Leaving has to have ended each contact with an exit, so an inactive listener's
                // set is empty.
                ASSERT_TRUE(heard->touching.empty()) << node->Name() << " at step " << step;
                continue;
            }
            const Collider& own = *node->GetComponent<Collider>();
            for (Node* other : everyone) {
                if (other == node)
                    continue;
                // Negative when the two spheres overlap. It uses the radii as they are, since no
                // node here is scaled.
                const float gap = glm::distance(node->Position(), other->Position()) - own.radius -
                                  other->GetComponent<Collider>()->radius;
                if (std::abs(gap) < 1e-3f)
                    continue;
                // An inactive collider touches nothing, however near it lies.
                const bool touches = gap < 0 && other->ActiveInHierarchy();
                ASSERT_EQ(heard->touching.count(other), touches ? 1u : 0u)
                    << node->Name() << " and " << other->Name() << " at step " << step << ", gap " << gap;
            }
        }
    }
}
