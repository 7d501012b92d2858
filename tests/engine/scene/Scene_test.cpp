/*
 * Checks a scene's life from frame to frame: the order of component phases, deferred destruction
 * and handles, node placement and lookup, delayed calls and systems. Where order matters,
 * components such as PhaseSpy write a line to a Recorder when they are called, a test steps the
 * scene by a chosen frame time, and the lines are compared in sequence. SceneFixture owns the
 * recorder and the scene and turns rethrowing on, so an exception in a phase surfaces in the test
 * that caused it. Tests that need no recorder use a plain scene.
 */
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Engine::Component;
using Engine::Node;
using Engine::Ref;
using Engine::Scene;
using testing::ElementsAre;

namespace {

// Logs every lifecycle phase it hears as "phase:node".
class PhaseSpy : public Component {
public:
    // Must be set before the first phase runs, since Log writes through it without a null check.
    Testing::Recorder* log = nullptr;
    bool throwOnFrame = false;

    void OnCreation() override { Log("creation"); }
    void OnActivation() override { Log("activation"); }
    void OnStart() override { Log("start"); }
    void EveryPhysicsStep() override { Log("physics"); }
    void EveryFrame() override
    {
        // Logged before the throw, so the frame is on record even when it fails.
        Log("frame");
        if (throwOnFrame)
            throw Engine::InvalidOperationException("[PhaseSpy] BOOM");
    }
    void AfterEveryFrame() override { Log("after frame"); }
    void OnDeactivation() override { Log("deactivation"); }
    void OnDestruction() override { Log("destruction"); }

private:
    void Log(const char* phase) { log->Add(std::string(phase) + ":" + GetNode().Name()); }
};

// Reads its neighbour in its activation: creation of every component must come first.
class NeighbourReader : public Component {
public:
    Testing::Recorder* log = nullptr;
    Ref<PhaseSpy> neighbour;
    void OnActivation() override { log->Add(neighbour && neighbour->Created() ? "neighbour created" : "too early"); }
};

struct SceneFixture : testing::Test {
    Testing::Recorder log; // outlives the scene, whose teardown still reports
    Scene scene;

    SceneFixture() { scene.SetRethrowExceptions(true); }

    // The callback hands over the log before creation runs. On an active node outside a setup,
    // creation and activation have already happened when this returns, so setting the pointer
    // afterwards would be too late.
    PhaseSpy& Spy(Node& node)
    {
        return node.AddComponentWith<PhaseSpy>([&](PhaseSpy& spy) { spy.log = &log; });
    }
};

} // namespace

TEST_F(SceneFixture, LifecycleOfANodeCreatedBeforePlay)
{
    Spy(scene.CreateNode("a"));
    // Creation and activation need no step; start waits for the first one.
    EXPECT_THAT(log.entries, ElementsAre("creation:a", "activation:a"));
    log.Clear();

    scene.Step(0.02f);
    EXPECT_THAT(log.entries, ElementsAre("start:a", "physics:a", "frame:a", "after frame:a"));
    log.Clear();

    Node& a = *scene.Find("a");
    // The step taken while the node is inactive leaves no entries, and waking it repeats the
    // activation but neither creation nor start. Destroy adds nothing yet.
    a.SetActive(false);
    scene.Step(0.02f);
    a.SetActive(true);
    scene.Destroy(a);
    EXPECT_THAT(log.entries, ElementsAre("deactivation:a", "activation:a"));
    log.Clear();
    scene.Step(0.02f);
    // The doomed node still gets a whole last frame; deactivation and destruction follow after its
    // last phase.
    EXPECT_THAT(log.entries, ElementsAre("physics:a", "frame:a", "after frame:a", "deactivation:a", "destruction:a"));
}

TEST_F(SceneFixture, NodeCreatedDuringPlayStartsBeforeItsFirstFrame)
{
    struct Spawner : Component {
        SceneFixture* fixture = nullptr;
        bool spawned = false;
        void EveryFrame() override
        {
            if (spawned)
                return;
            // Limits the spawner to one node, so the second step shows the phases of that node
            // alone.
            spawned = true;
            fixture->Spy(GetScene().CreateNode("late"));
        }
    };
    scene.CreateNode("spawner").AddComponent<Spawner>().fixture = this;
    scene.Step(0.02f);
    // The node appears while frame calls are under way, yet gets neither a frame nor an
    // after-frame call in this step, because it has not started.
    EXPECT_THAT(log.entries, ElementsAre("creation:late", "activation:late"));
    log.Clear();
    scene.Step(0.02f);
    EXPECT_THAT(log.entries, ElementsAre("start:late", "physics:late", "frame:late", "after frame:late"));
}

TEST_F(SceneFixture, SetupRunsEveryCreationBeforeAnyActivation)
{
    {
        // While this object lives, creation and activation are held back; the end of the block
        // releases them.
        auto setup = scene.BeginSetup();
        Node& root = scene.CreateNode("root");
        // The reader sits on the root and is added first, so its activation comes before the
        // child's. If phases ran component by component, it would find its neighbour not yet
        // created.
        auto& reader = root.AddComponent<NeighbourReader>();
        reader.log = &log;
        reader.neighbour = Spy(scene.CreateNode("child", &root));
        EXPECT_FALSE(reader.Created()) << "nothing is created before the outermost setup ends";
        EXPECT_TRUE(log.entries.empty());
    }
    EXPECT_THAT(log.entries, ElementsAre("creation:child", "neighbour created", "activation:child"));
}

TEST_F(SceneFixture, InactiveNodeIsCreatedOnFirstActivationAndCascadesToChildren)
{
    Node& parent = scene.CreateNode("parent");
    // The parent is asleep before the child exists, so the child, though active itself, is
    // inactive through its parent and gets no phase, not even creation.
    parent.SetActive(false);
    Spy(scene.CreateNode("child", &parent));
    EXPECT_TRUE(log.entries.empty());
    scene.Step(0.02f);
    EXPECT_TRUE(log.entries.empty());

    parent.SetActive(true);
    EXPECT_THAT(log.entries, ElementsAre("creation:child", "activation:child"));
    log.Clear();
    // Going to sleep again deactivates the child without destroying it.
    parent.SetActive(false);
    EXPECT_THAT(log.entries, ElementsAre("deactivation:child"));
}

TEST_F(SceneFixture, HandlesReadEmptyAfterDestructionAtTheEndOfTheFrame)
{
    Node& node = scene.CreateNode("doomed");
    Ref<PhaseSpy> spy = Spy(node);
    Ref<Node> handle = node;
    scene.Destroy(node);
    EXPECT_TRUE(handle) << "destruction waits for the end of the frame";
    scene.Step(0.02f);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(spy);
    EXPECT_EQ(spy.Get(), nullptr);
    // An empty handle differs by access: Get returns null, while the arrow throws instead of
    // dereferencing it.
    EXPECT_THROW(spy->Created(), Engine::NullReferenceException);

    // A new object in the same slot does not revive the old handle.
    Node& next = scene.CreateNode("next");
    EXPECT_FALSE(handle);
    EXPECT_TRUE(Ref<Node>(next));
}

TEST_F(SceneFixture, DestroyingAParentDestroysTheSubtree)
{
    Node& parent = scene.CreateNode("parent");
    // Held as a handle, since a plain reference would dangle after the step below.
    Ref<Node> child = scene.CreateNode("child", &parent);
    Spy(*child);
    scene.Destroy(parent);
    scene.Step(0.02f);
    EXPECT_FALSE(child);
    // The step also logs the child's ordinary phases, so only the two closing ones are looked for,
    // in no fixed order.
    EXPECT_THAT(log.entries, testing::IsSupersetOf({"deactivation:child", "destruction:child"}));
    EXPECT_EQ(scene.RootCount(), 0u);
}

TEST_F(SceneFixture, ExceptionInAPhaseIsLoggedAndTheFrameGoesOn)
{
    // Undoes the fixture's setting, as otherwise the first step would throw out of the test.
    scene.SetRethrowExceptions(false);
    Engine::ScopedLogCapture capture;
    Spy(scene.CreateNode("thrower")).throwOnFrame = true;
    Spy(scene.CreateNode("other"));
    scene.Step(0.02f);
    scene.Step(0.02f);
    // The other node reaches its after-frame phase in both steps, although the thrower's frame
    // call failed earlier in each.
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "after frame:other"), 2);
    // One error for each step: a component that throws is not switched off and throws again in the
    // next frame.
    ASSERT_EQ(capture.Errors().size(), 2u);
    // Only the two ends of the message are compared, which leaves the rest of the type's full name
    // open.
    EXPECT_THAT(capture.Errors()[0], testing::StartsWith("[Scene] Exception in "));
    EXPECT_THAT(capture.Errors()[0], testing::EndsWith("PhaseSpy (every frame): [PhaseSpy] BOOM"));
}

TEST_F(SceneFixture, RethrowLetsTestsSeeTheException)
{
    Spy(scene.CreateNode("thrower")).throwOnFrame = true;
    EXPECT_THROW(scene.Step(0.02f), Engine::InvalidOperationException);
}

TEST_F(SceneFixture, PhysicsStepsFollowTheFixedStepAccumulatedFromFrameTime)
{
    Spy(scene.CreateNode("a"));
    // Drops creation and activation, so the first entry left to come is the start.
    log.Clear();
    auto physicsSteps = [&] { return std::count(log.entries.begin(), log.entries.end(), "physics:a"); };
    // The counts fit a fixed step of 0.02: 0.01 is too little for one, 0.02 in total gives the
    // first, and 0.07 in total gives three with 0.01 left over.
    scene.Step(0.01f);
    EXPECT_EQ(physicsSteps(), 0);
    scene.Step(0.01f);
    EXPECT_EQ(physicsSteps(), 1);
    scene.Step(0.05f);
    EXPECT_EQ(physicsSteps(), 3);
    EXPECT_EQ(log.entries.front(), "start:a") << "start comes before the first physics step";
}

TEST(SceneGraph, SiblingOrderAndLookup)
{
    Scene scene;
    Node& root = scene.CreateNode("root");
    Node& a = scene.CreateNode("a", &root);
    Node& b = scene.CreateNode("b", &root);
    Node& c = scene.CreateNode("c", &root);
    // The order goes from a, b, c to b, c, a.
    a.SetAsLastSibling();
    EXPECT_EQ(&root.Child(2), &a);
    // An index past the end is clamped to the last place, giving b, a, c; a negative one, as
    // below, is clamped to 0.
    c.SetSiblingIndex(99);
    EXPECT_EQ(c.SiblingIndex(), 2);
    b.SetSiblingIndex(-5);
    EXPECT_EQ(b.SiblingIndex(), 0);
    scene.CreateNode("leaf", &c);
    // Path and Find mirror each other: names from the top node down, joined by slashes.
    EXPECT_EQ(scene.Find("root/c/leaf")->Path(), "root/c/leaf");
    EXPECT_EQ(scene.Find("root/x"), nullptr);
}

TEST(SceneGraph, ComponentLookupOnBelowAndAbove)
{
    struct Marker : Component {};
    Scene scene;
    Node& root = scene.CreateNode("root");
    Node& hidden = scene.CreateNode("hidden", &root);
    Node& deep = scene.CreateNode("deep", &hidden);
    auto& marker = deep.AddComponent<Marker>();
    // Puts the marker's node to sleep through its parent. A search downwards then skips it unless
    // inactive nodes are asked for.
    hidden.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Marker>(true), &marker);
    // The search upwards begins at the node itself, and finds the marker although that node
    // sleeps.
    EXPECT_EQ(deep.GetComponentInParent<Marker>(), &marker);
    auto& top = root.AddComponent<Marker>();
    EXPECT_EQ(root.GetComponentInChildren<Marker>(true), &top) << "the node itself comes first";
    // The full name may carry a dotted prefix, so only the part after the last dot is compared.
    EXPECT_EQ(top.FullTypeName().substr(top.FullTypeName().rfind('.') + 1), "Marker");
}

namespace {
// The virtual destructors make these types polymorphic, which dynamic_cast needs to get from a
// Component to an unrelated base. The differing values 1 and 2 help to expose a pointer with the
// wrong offset.
struct IFirst {
    virtual ~IFirst() = default;
    int first = 1;
};
struct ISecond {
    virtual ~ISecond() = default;
    int second = 2;
};
// The interfaces sit at offsets of their own inside the component.
struct Both : Component, IFirst, ISecond {};
struct OnlySecond : Component, ISecond {};
struct DerivedBoth : Both {};
// Looks itself up while it is being destroyed, when the cast sees only the base class.
struct SelfSeeker : Component {
    // The destructor writes through this unchecked, so it must be set before the component dies
    // and its target must outlive the component.
    ISecond** seen = nullptr;
    // Bases are destroyed in reverse order. For a SecondSelfSeeker the ISecond part is already
    // gone when this body runs, and the object's dynamic type is SelfSeeker, so a cast to ISecond
    // gives null.
    ~SelfSeeker() override { *seen = GetNode().GetComponent<ISecond>(); }
};
struct SecondSelfSeeker : SelfSeeker, ISecond {};
} // namespace

TEST(SceneGraph, LookupsByBaseOrInterfaceGiveTheSameAnswerForEveryComponentOfAClass)
{
    ISecond* seenAtTeardown = nullptr; // outlives the scene, whose teardown destroys the seekers
    // A value that is neither null nor a real object, so that null afterwards proves the
    // destructor ran and wrote its answer.
    ISecond* seenInDestructor = reinterpret_cast<ISecond*>(1);
    Scene scene;
    {
        // This death comes before the other lookups of the class. The null found here must not
        // become the answer for whole objects, which the rounds below check with a living seeker
        // of the same class.
        Node& dying = scene.CreateNode("dying");
        dying.AddComponent<SecondSelfSeeker>().seen = &seenInDestructor;
        scene.DestroyImmediate(dying);
    }
    EXPECT_EQ(seenInDestructor, nullptr) << "half destroyed, it is no longer an ISecond";

    for (int round = 0; round < 3; ++round) { // the first lookup of each class is answered the slow way
        Node& node = scene.CreateNode("node");
        auto& both = node.AddComponent<Both>();
        Node& other = scene.CreateNode("other");
        auto& onlySecond = other.AddComponent<OnlySecond>();
        auto& derived = other.AddComponent<DerivedBoth>();
        auto& seeker = other.AddComponent<SecondSelfSeeker>();
        seeker.seen = &seenAtTeardown;
        // The static_cast moves the pointer to the interface's own part of the object, so a lookup
        // that returned the component's address unadjusted would fail here.
        EXPECT_EQ(node.GetComponent<ISecond>(), static_cast<ISecond*>(&both));
        EXPECT_EQ(node.GetComponent<ISecond>()->second, 2);
        EXPECT_EQ(node.GetComponent<IFirst>(), static_cast<IFirst*>(&both));
        // Sharing an interface is not enough: a Both is no OnlySecond.
        EXPECT_EQ(node.GetComponent<OnlySecond>(), nullptr);
        std::vector<ISecond*> seconds;
        other.GetComponents(seconds);
        // The order is that in which the components were added.
        EXPECT_THAT(seconds, ElementsAre(static_cast<ISecond*>(&onlySecond), static_cast<ISecond*>(&derived),
                                         static_cast<ISecond*>(&seeker)));
        EXPECT_EQ(other.GetComponent<Both>(), &derived);
        EXPECT_EQ(other.GetComponent<IFirst>(), static_cast<IFirst*>(&derived));
        EXPECT_EQ(other.GetComponent<SelfSeeker>(), &seeker);
        seeker.seen = &seenAtTeardown;
    }
}

namespace {
// Classes of their own: every fifth a Both, every other third one an ISecond at an offset of its own.
struct IThird {
    virtual ~IThird() = default;
    int third = 3;
};
// Traced: 1 is a Component with IThird, 3 a Component with ISecond, 5 a Both with IThird. 15 also
// takes IThird, because Both already brings an ISecond and a second one would make the cast
// ambiguous.
template <int N>
struct Numbered : std::conditional_t<N % 5 == 0, Both, Component>,
                  std::conditional_t<N % 3 == 0 && N % 5 != 0, ISecond, IThird> {};

// The comma expression turns each call into a 0 for the array. A braced list is evaluated from
// left to right, so components are added in rising order of N.
template <int... N>
void AddNumbered(Node& node, std::integer_sequence<int, N...>)
{
    // A braced list rather than a fold: clang nests a fold's operands past its limit of 256.
    [[maybe_unused]] const int added[] = {(node.AddComponent<Numbered<N>>(), 0)...};
}
} // namespace

// More classes than the memo has room for: those that find no room are answered by the cast itself.
TEST(SceneGraph, LookupsByInterfaceStayRightForMoreClassesThanTheMemoHolds)
{
    constexpr int kClasses = 300;
    Scene scene;
    Node& node = scene.CreateNode("many");
    AddNumbered(node, std::make_integer_sequence<int, kClasses>());
    // The second round asks the same questions again, now that answers from the first may be
    // remembered.
    for (int round = 0; round < 2; ++round) {
        std::vector<ISecond*> seconds;
        node.GetComponents(seconds);
        std::vector<IFirst*> firsts;
        node.GetComponents(firsts);
        std::vector<IThird*> thirds;
        node.GetComponents(thirds);
        int expectedSeconds = 0, expectedFirsts = 0, expectedThirds = 0;
        for (int n = 0; n < kClasses; ++n) {
            // For 300 classes this gives 140 seconds (100 multiples of 3 plus 60 of 5, less 20 of
            // both), 60 firsts and 220 thirds (300 less the 80 multiples of 3 that are not
            // multiples of 5).
            expectedSeconds += n % 3 == 0 || n % 5 == 0;
            expectedFirsts += n % 5 == 0;
            expectedThirds += !(n % 3 == 0 && n % 5 != 0);
        }
        ASSERT_EQ(static_cast<int>(seconds.size()), expectedSeconds) << "round " << round;
        ASSERT_EQ(static_cast<int>(firsts.size()), expectedFirsts) << "round " << round;
        ASSERT_EQ(static_cast<int>(thirds.size()), expectedThirds) << "round " << round;
        // Each answer is the cast's own, at the right offset, in the node's order.
        std::size_t next = 0;
        // The sizes were asserted above, so walking the components in order and taking one entry
        // per successful cast stays within the vector.
        for (std::size_t i = 0; i < node.ComponentCount(); ++i)
            if (auto* second = dynamic_cast<ISecond*>(&node.ComponentAt(i))) {
                EXPECT_EQ(seconds[next++], second) << "component " << i;
            }
        // Reading the member catches a pointer that is not null but aims at the wrong part of the
        // object.
        for (ISecond* second : seconds)
            EXPECT_EQ(second->second, 2);
        for (IThird* third : thirds)
            EXPECT_EQ(third->third, 3);
    }
}

namespace {
// Allows for the rounding that rotation and scale leave behind.
bool Near(Engine::Vec3 a, Engine::Vec3 b) { return glm::length(a - b) < 1e-4f; }
} // namespace

TEST(SceneGraph, ReparentingKeepsWorldOrLocalPlacement)
{
    Scene scene;
    Node& parent = scene.CreateNode("parent");
    parent.SetPosition({10, 0, 0});
    parent.SetLocalScale({2, 2, 2});
    parent.SetRotation(Engine::Math::Euler({0, 90, 0}));

    Node& keepWorld = scene.CreateNode("keepWorld");
    keepWorld.SetPosition({10, 0, 4});
    // To keep world scale 1 under a parent of scale 2, the local scale has to become 0.5.
    keepWorld.SetParent(&parent, true);
    EXPECT_TRUE(Near(keepWorld.Position(), {10, 0, 4}));
    EXPECT_TRUE(Near(keepWorld.LossyScale(), {1, 1, 1}));
    EXPECT_TRUE(Near(keepWorld.LocalScale(), {0.5f, 0.5f, 0.5f}));

    Node& keepLocal = scene.CreateNode("keepLocal");
    keepLocal.SetLocalPosition({0, 0, 1});
    // The local (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by the parent's 10
    // to x = 12.
    keepLocal.SetParent(&parent, false);
    EXPECT_TRUE(Near(keepLocal.LocalPosition(), {0, 0, 1}));
    EXPECT_TRUE(Near(keepLocal.Position(), {12, 0, 0})) << "rotated 90 degrees about y and scaled by 2";
    EXPECT_TRUE(Near(keepLocal.LossyScale(), {2, 2, 2}));

    // Without a parent, local and world placement coincide, so the old world values now show up as
    // local ones.
    keepLocal.SetParent(nullptr, true);
    EXPECT_TRUE(Near(keepLocal.LocalPosition(), {12, 0, 0}));
    EXPECT_TRUE(Near(keepLocal.LossyScale(), {2, 2, 2}));
}

namespace {
struct CountingWatcher : Engine::ITransformWatcher {
    int changes = 0;
    void OnTransformChanged() override { ++changes; }
};
} // namespace

TEST(SceneGraph, TransformWatchersHearTheFirstChangeAfterARead)
{
    // Declared before the scene, so it outlives the nodes that hold its address.
    CountingWatcher watcher;
    Scene scene;
    Node& parent = scene.CreateNode("parent");
    Node& child = scene.CreateNode("child", &parent);
    child.AddTransformWatcher(&watcher);
    (void)child.Position();
    // The read above arms the watcher. This move reports and disarms it, so the next one is silent
    // until the position is read again.
    parent.SetPosition({1, 0, 0});
    parent.SetPosition({2, 0, 0});
    EXPECT_EQ(watcher.changes, 1);
    EXPECT_TRUE(Near(child.Position(), {2, 0, 0}));
    parent.SetPosition({3, 0, 0});
    EXPECT_EQ(watcher.changes, 2);
    child.RemoveTransformWatcher(&watcher);
}

// Moving a node skips the part of its subtree nobody has read since the last move; whatever is read in between,
// at any depth, must still follow every later move, and a watcher deep down hears the first move after a read.
TEST(SceneGraph, NodesReadPartWayDownStillFollowTheirAncestors)
{
    CountingWatcher watcher;
    Scene scene;
    Node& root = scene.CreateNode("root");
    Node& a = scene.CreateNode("a", &root);
    Node& b = scene.CreateNode("b", &a);
    Node& c = scene.CreateNode("c", &b);
    // One unit up per level puts c at y = 3 while the root is at the origin.
    for (Node* node : {&a, &b, &c})
        node->SetLocalPosition({0, 1, 0});
    c.AddTransformWatcher(&watcher);

    EXPECT_TRUE(Near(c.Position(), {0, 3, 0}));
    root.SetPosition({1, 0, 0});
    EXPECT_EQ(watcher.changes, 1);
    root.SetPosition({2, 0, 0}); // nothing below was read: the move reads nothing below
    // Raises b to y = 3 and c to y = 4, but c was not read since its last report, so the watcher
    // stays silent.
    a.SetLocalPosition({0, 2, 0});
    EXPECT_EQ(watcher.changes, 1);
    EXPECT_TRUE(Near(b.Position(), {2, 3, 0})) << "read half way down";
    // Only b was read since the previous move. The move must get as far as b without counting as a
    // fresh change for c.
    root.SetPosition({3, 0, 0});
    EXPECT_TRUE(Near(b.Position(), {3, 3, 0}));
    EXPECT_TRUE(Near(c.Position(), {3, 4, 0}));
    EXPECT_EQ(watcher.changes, 1) << "c was not read between the moves";
    // The read of c just above armed the watcher again, so this move is heard.
    a.SetLocalPosition({0, 1, 0}); // only a's subtree; root's stays readable
    EXPECT_EQ(watcher.changes, 2);
    EXPECT_TRUE(Near(b.Position(), {3, 2, 0}));
    root.SetPosition({4, 0, 0});
    EXPECT_TRUE(Near(c.Position(), {4, 3, 0}));
    EXPECT_EQ(watcher.changes, 2);
    root.SetPosition({5, 0, 0});
    EXPECT_EQ(watcher.changes, 3);
    EXPECT_TRUE(Near(c.Position(), {5, 3, 0}));

    // A node that joins a parent brings its subtree along, read or not.
    Node& other = scene.CreateNode("other");
    other.SetPosition({0, 0, 10});
    EXPECT_TRUE(Near(c.Position(), {5, 3, 0}));
    // Keeps b's local (0, 1, 0), so b lands at (0, 1, 10) and c at (0, 2, 10).
    b.SetParent(&other, false);
    EXPECT_TRUE(Near(c.Position(), {0, 2, 10}));
    other.SetPosition({0, 0, 20});
    EXPECT_TRUE(Near(c.Position(), {0, 2, 20}));
    c.RemoveTransformWatcher(&watcher);
}

namespace {
struct Delayed : Component {
    Testing::Recorder* log = nullptr;
    void Ping() { log->Add("ping at " + std::to_string(GetScene().FrameCount())); }
};
} // namespace

TEST_F(SceneFixture, DelayedCallsRunByNameAndUnknownNamesAreLogged)
{
    // Constant initialisation gives the handles nothing but a name; the operation behind it has to
    // be found when the handle is used.
    static constinit Engine::OperationRef<Delayed> ping{"Ping"};
    static constinit Engine::OperationRef<Delayed> pong{"Pong"};
    Engine::ComponentRegistry::Instance().Register<Delayed>().Operation("Ping", &Delayed::Ping);
    auto& delayed = scene.CreateNode("d").AddComponentWith<Delayed>([&](Delayed& d) { d.log = &log; });
    delayed.CallLater(ping, 0.0f);
    // With frames of 0.02 the times reached are 0.02, 0.04 and 0.06, so a delay of 0.05 comes due
    // in frame 3, and a delay of 0 in frame 1.
    delayed.CallLater(ping, 0.05f);
    for (int i = 0; i < 5; ++i)
        scene.Step(0.02f);
    EXPECT_THAT(log.entries, ElementsAre("ping at 1", "ping at 3"));

    Engine::ScopedLogCapture capture;
    // The unknown name is reported at the call itself, without waiting for a step.
    delayed.CallLater(pong, 0.0f);
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_THAT(capture.Errors()[0], testing::StartsWith("[Scene] Operation \"Pong\" is not registered for "));
}

namespace {
// A class of its own, because the registry is shared between tests and a Ping registered elsewhere
// for the same class would spoil the first failure.
struct LateRegistered : Component {
    Testing::Recorder* log = nullptr;
    void Ping() { log->Add("ping"); }
};
struct DelayedSubclass : Delayed {
    // Hides the base's Ping rather than overriding it, as neither is virtual. Which one runs
    // therefore depends on the registered member pointer.
    void Ping() { log->Add("subclass ping"); }
};
} // namespace

TEST_F(SceneFixture, DelayedCallHandleFindsAnOperationRegisteredAfterItsFirstUse)
{
    static constinit Engine::OperationRef<LateRegistered> ping{"Ping"};
    auto& late = scene.CreateNode("late").AddComponentWith<LateRegistered>([&](LateRegistered& c) { c.log = &log; });
    {
        Engine::ScopedLogCapture capture;
        late.CallLater(ping, 0.0f);
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_THAT(capture.Errors()[0], testing::StartsWith("[Scene] Operation \"Ping\" is not registered for "));
    }
    Engine::ComponentRegistry::Instance().Register<LateRegistered>().Operation("Ping", &LateRegistered::Ping);
    // The same handle that failed above must work now, so a failed search may not be remembered
    // for good. The refused call was dropped: only one ping follows.
    late.CallLater(ping, 0.0f);
    scene.Step(0.02f);
    EXPECT_THAT(log.entries, ElementsAre("ping"));
}

// The handle is of the class that calls; a component made as a subclass answers with the subclass's own
// registration, as a call by name did.
TEST_F(SceneFixture, DelayedCallOnASubclassUsesTheSubclassRegistration)
{
    static constinit Engine::OperationRef<Delayed> ping{"Ping"};
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<Delayed>().Operation("Ping", &Delayed::Ping);
    registry.Register<DelayedSubclass>().Operation("Ping", &DelayedSubclass::Ping);
    auto& plain = scene.CreateNode("plain").AddComponentWith<Delayed>([&](Delayed& d) { d.log = &log; });
    auto& sub = scene.CreateNode("sub").AddComponentWith<DelayedSubclass>([&](DelayedSubclass& d) { d.log = &log; });
    // One handle serves two classes in turn, the subclass first, so what it found for one must not
    // be used for the other. Calls due in the same frame run in the order they were made.
    sub.CallLater(ping, 0.0f);
    plain.CallLater(ping, 0.0f);
    scene.Step(0.02f);
    EXPECT_THAT(log.entries, ElementsAre("subclass ping", "ping at 1"));
}

namespace {
struct LateSystem : Engine::ISceneSystem {
    explicit LateSystem(Scene&) {}
    int frames = 0;
    void EndOfFrame() override { ++frames; }
};
struct EarlySystem : Engine::ISceneSystem {
    Scene& scene;
    explicit EarlySystem(Scene& owner) : scene(owner) {}
    // Asking for a system creates it if the scene has none yet, here in the middle of a phase that
    // the scene is running over its systems. Later calls get the same one back.
    void AfterPhysicsStep(float) override { scene.System<LateSystem>(); }
};
} // namespace

TEST(SceneSystems, ASystemCreatedInsideAPhaseJoinsTheFrameSafely)
{
    Scene scene;
    scene.System<EarlySystem>();
    for (int i = 0; i < 3; ++i)
        scene.Step(0.02f);
    // The system is born in the physics phase of frame 1 and still hears the end of that frame,
    // which makes 3 and not 2.
    EXPECT_EQ(scene.System<LateSystem>().frames, 3);
}
