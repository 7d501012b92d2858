/*
 * Drives a child view model's lifetime controller through each of its coupling modes and checks
 * what reaches the child when its parent is initialized, cleaned up or torn down. The fixture puts
 * both in one scene and has them record their steps in a shared log, so the order of entries is
 * the main evidence. A test starts the child under the parent, picks a coupling, runs steps on
 * either side, then compares the log, the handlers left on the events and the controller's
 * counter.
 */
#include "view_model/abstract/LifetimeController.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/RecordingViewModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;
using Testing::RecordingViewModel;
using ViewModel::Abstract::LifetimeController;

namespace Sample::Lifetime {
// A type of its own inside named namespaces, because the counter test expects both its dotted full
// name and its bare name in error messages.
class ChildVM : public RecordingViewModel {};
} // namespace Sample::Lifetime

namespace {

struct LifetimeFixture : testing::Test {
    Testing::Recorder log; // outlives the scene, whose teardown still reports
    Engine::Scene scene;
    // Both components live in the scene; a test that destroys the child's node must point child at
    // a new component before using it again.
    RecordingViewModel* parent = nullptr;
    Sample::Lifetime::ChildVM* child = nullptr;

    LifetimeFixture()
    {
        scene.SetRethrowExceptions(true);
        parent = &scene.CreateNode("parent").AddComponentWith<RecordingViewModel>([&](RecordingViewModel& vm) {
            vm.log = &log;
            vm.name = "parent";
        });
        child = &scene.CreateNode("child").AddComponentWith<Sample::Lifetime::ChildVM>([&](RecordingViewModel& vm) {
            vm.log = &log;
            vm.name = "child";
        });
    }

    // Links the child to the parent, then empties the log so that expectations begin with the step
    // under test. Loops call it once per case, and it can link the child again after a teardown
    // has cut the link.
    LifetimeController& StartChild()
    {
        child->Startup(parent);
        log.Clear();
        return *child->LifetimeController();
    }

    // Every handler the child's coupling may have left on the parent's events.
    std::size_t ParentHandlers() const
    {
        // The child's own OnTornDown is not included; tests that care about the desync handler
        // there count it separately.
        return parent->OnInitialized.Count() + parent->OnCleanedUp.Count() + parent->OnTornDown.Count();
    }
};

} // namespace

TEST_F(LifetimeFixture, EveryModeWithoutParentDoesNothing)
{
    child->Startup(nullptr);
    LifetimeController& controller = *child->LifetimeController();
    // Opened after Startup, so only lines logged by the couplings themselves count.
    Engine::ScopedLogCapture capture;
    int calls = 0;
    controller.SyncPlain();
    controller.SyncPlain(); // would fail with a parent
    controller.SyncParasite(Engine::Delegate<>::Lambda(&calls, [&calls] { ++calls; }));
    controller.SyncCleanupWithParentCleanup();
    controller.SyncTearDownOnParentCleanup();
    EXPECT_EQ(controller.SubscriptionsCounter(), 0);
    EXPECT_EQ(child->OnTornDown.Count(), 0u);
    EXPECT_EQ(ParentHandlers(), 0u);
    EXPECT_THAT(capture.Lines(), IsEmpty());
}

TEST_F(LifetimeFixture, SyncPlainFollowsTheParentAndDesyncsOnItsTeardown)
{
    LifetimeController& controller = StartChild();
    controller.SyncPlain();
    EXPECT_EQ(controller.SubscriptionsCounter(), 1);

    parent->Initialize();
    parent->Cleanup();
    // Each parent step is recorded before the child's matching one: the child follows, it does not
    // lead.
    EXPECT_THAT(log.entries, ElementsAre("initialize:parent", "initialize:child", "cleanup:parent", "cleanup:child"));

    log.Clear();
    parent->TearDown();
    // Once through the parent's cleanup, once inside the child's own teardown.
    EXPECT_THAT(log.entries, ElementsAre("teardown:parent", "cleanup:parent", "cleanup:child", "teardown:child",
                                         "cleanup:child"));
    EXPECT_EQ(ParentHandlers(), 0u);
    EXPECT_EQ(controller.SubscriptionsCounter(), 0);
    EXPECT_FALSE(child->ParentVM());

    // Cut for good: the parent's next cycle no longer reaches the child.
    log.Clear();
    parent->Initialize();
    EXPECT_THAT(log.entries, ElementsAre("initialize:parent"));
}

// Each round makes one valid coupling, which brings the counter to 1, then a second that brings it
// to 2 and throws. The throw comes after subscribing, so the new handlers are still there. The
// teardown mode names the bare type in its message, the other two the full one.
TEST_F(LifetimeFixture, SecondCountedCouplingFailsAfterSubscribingWithTheMessageOfItsMode)
{
    struct Case {
        void (LifetimeController::*second)();
        const char* message;
    };
    const Case cases[] = {
        {&LifetimeController::SyncPlain, "[LifetimeController] Subscription counter is more than 1, possible "
                                         "delegate leak: Sample.Lifetime.ChildVM"},
        {&LifetimeController::SyncCleanupWithParentCleanup, "[LifetimeController] Subscription counter is more "
                                                            "than 1, possible delegate leak: Sample.Lifetime.ChildVM"},
        {&LifetimeController::SyncTearDownOnParentCleanup,
         "[LifetimeController] Subscription counter is more than 1, possible delegate leak: ChildVM"},
    };
    Engine::ScopedLogCapture capture; // starting the child again reports its parent each time
    for (const Case& c : cases) {
        // Expecting exactly 2 in every round relies on a restarted child counting from 0 again,
        // although the round before ended at 2.
        LifetimeController& controller = StartChild();
        controller.SyncPlain();
        // Taken after the first coupling, so any growth comes from the one that failed.
        std::size_t before = ParentHandlers() + child->OnTornDown.Count();
        try {
            (controller.*c.second)();
            ADD_FAILURE() << "no error: " << c.message;
        } catch (const Engine::InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(controller.SubscriptionsCounter(), 2) << c.message;
        EXPECT_GT(ParentHandlers() + child->OnTornDown.Count(), before) << "subscriptions stay: " << c.message;
        // The failed coupling leaves its handlers behind, so both sides are emptied by hand to
        // keep them out of the next round.
        parent->OnInitialized.Clear();
        parent->OnCleanedUp.Clear();
        parent->OnTornDown.Clear();
        child->OnTornDown.Clear();
    }
}

// On the parent's initialization the callback runs and the child is not initialized, yet the
// parent's cleanup still cleans the child up. The coupling leaves the counter at 0 and ends with
// the child's teardown.
TEST_F(LifetimeFixture, SyncParasiteRunsTheCallbackAndLastsAsLongAsTheHost)
{
    LifetimeController& controller = StartChild();
    auto callback = Engine::Delegate<>::Lambda(&log, [this] { log.Add("callback"); });
    controller.SyncParasite(callback);
    EXPECT_EQ(controller.SubscriptionsCounter(), 0);

    parent->Initialize();
    parent->Cleanup();
    EXPECT_THAT(log.entries, ElementsAre("initialize:parent", "callback", "cleanup:parent", "cleanup:child"));

    log.Clear();
    child->TearDown();
    EXPECT_EQ(ParentHandlers(), 0u);
    EXPECT_EQ(child->OnTornDown.Count(), 0u);
    // A full parent cycle after the child's teardown shows that neither the callback nor the
    // child's cleanup is reached any more.
    parent->Initialize();
    parent->Cleanup();
    EXPECT_THAT(log.entries, ElementsAre("teardown:child", "cleanup:child", "initialize:parent", "cleanup:parent"));
}

// Since this mode is not counted, a second coupling is accepted where a counted one would throw,
// and the callbacks run in the order they were added.
TEST_F(LifetimeFixture, TwoParasiteCouplingsDesyncIndependently)
{
    LifetimeController& controller = StartChild();
    controller.SyncParasite(Engine::Delegate<>::Lambda(&log, [this] { log.Add("first"); }));
    controller.SyncParasite(Engine::Delegate<>::Lambda(&log, [this] { log.Add("second"); }));
    parent->Initialize();
    EXPECT_THAT(log.entries, ElementsAre("initialize:parent", "first", "second"));
    // The first desync handler removes itself while the host's OnTornDown raise is running; the second,
    // already in the raise's snapshot, still runs and removes its own coupling.
    child->TearDown();
    EXPECT_EQ(ParentHandlers(), 0u);
    EXPECT_EQ(child->OnTornDown.Count(), 0u);
}

// The parent's initialization is not passed on. Its teardown gives the child two cleanups, one
// from the parent's cleanup and one from the child's own teardown.
TEST_F(LifetimeFixture, SyncCleanupWithParentCleanupTearsDownWithTheParentUntilTheHostIsTornDown)
{
    LifetimeController& controller = StartChild();
    controller.SyncCleanupWithParentCleanup();
    parent->Initialize();
    EXPECT_THAT(log.entries, ElementsAre("initialize:parent"));

    log.Clear();
    parent->TearDown();
    EXPECT_THAT(log.entries, ElementsAre("teardown:parent", "cleanup:parent", "cleanup:child", "teardown:child",
                                         "cleanup:child"));
    EXPECT_EQ(ParentHandlers(), 0u);
    EXPECT_EQ(child->OnTornDown.Count(), 0u);
    EXPECT_EQ(controller.SubscriptionsCounter(), 0);
    controller.SyncCleanupWithParentCleanup(); // the parent link is cut now: nothing happens
    EXPECT_EQ(controller.SubscriptionsCounter(), 0);
}

// Teardown from the child's side must also return the counter to 0; otherwise the coupling made
// after the restart would be the second one and throw.
TEST_F(LifetimeFixture, SyncCleanupWithParentCleanupEndsWhenTheHostIsTornDownFirst)
{
    LifetimeController& controller = StartChild();
    controller.SyncCleanupWithParentCleanup();
    child->TearDown();
    EXPECT_EQ(ParentHandlers(), 0u);
    EXPECT_EQ(controller.SubscriptionsCounter(), 0);
    child->Startup(parent);
    child->LifetimeController()->SyncCleanupWithParentCleanup(); // accepted again
    EXPECT_EQ(child->LifetimeController()->SubscriptionsCounter(), 1);
}

// A plain parent cleanup is enough to tear the child down. A parent teardown contains a cleanup,
// so it leads to the same result, with one child teardown and not two. The child's single cleanup
// entry comes from within its own teardown.
TEST_F(LifetimeFixture, SyncTearDownOnParentCleanupTearsTheHostDownOnce)
{
    struct Case {
        const char* name;
        void (RecordingViewModel::*parentStep)();
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"parent cleanup", &RecordingViewModel::Cleanup, {"cleanup:parent", "teardown:child", "cleanup:child"}},
        {"parent teardown",
         &RecordingViewModel::TearDown,
         {"teardown:parent", "cleanup:parent", "teardown:child", "cleanup:child"}},
    };
    for (const Case& c : cases) {
        LifetimeController& controller = StartChild();
        controller.SyncTearDownOnParentCleanup();
        (parent->*c.parentStep)();
        EXPECT_EQ(log.entries, c.expected) << c.name;
        EXPECT_EQ(ParentHandlers(), 0u) << c.name;
        EXPECT_EQ(controller.SubscriptionsCounter(), 0) << c.name;
        EXPECT_FALSE(child->ParentVM()) << c.name;
    }
}

// For each counted mode the child is destroyed while coupled, and a later parent cycle must record
// parent entries only.
TEST_F(LifetimeFixture, ADestroyedHostIsNotCalledByTheCouplingsLeftOnItsParent)
{
    for (auto mode : {&LifetimeController::SyncPlain, &LifetimeController::SyncCleanupWithParentCleanup,
                      &LifetimeController::SyncTearDownOnParentCleanup}) {
        (StartChild().*mode)();
        scene.DestroyImmediate(child->GetNode()); // its teardown cuts the link the desyncs would need
        // Drops what the destruction itself recorded, leaving just the parent's cycle to compare.
        log.Clear();
        parent->Initialize();
        parent->TearDown();
        EXPECT_THAT(log.entries, ElementsAre("initialize:parent", "teardown:parent", "cleanup:parent"));
        // The old pointer is dead after the destruction, so the next mode gets a new child under
        // the same, reused parent.
        child = &scene.CreateNode("child").AddComponentWith<Sample::Lifetime::ChildVM>([&](RecordingViewModel& vm) {
            vm.log = &log;
            vm.name = "child";
        });
    }
}
