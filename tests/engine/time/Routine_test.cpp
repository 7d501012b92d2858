/*
 * Tests coroutine routines that belong to scene components. StartRoutine runs a routine up to its
 * first wait, and later parts run as the scene is stepped by a fixed 0.025 seconds. The routines
 * write to a shared recorder, so the order and number of entries show when each one ran and when
 * it ended. The cases cover stopping, deactivation, destruction and exceptions.
 */
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/time/Routine.h"
#include "support/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Engine::NextFrame;
using Engine::Routine;
using Engine::WaitSeconds;
using testing::ElementsAre;

namespace {

struct Walker : Engine::Component {
    Testing::Recorder* log = nullptr;

    Routine Frames()
    {
        log->Add("first part");
        co_await NextFrame{};
        log->Add("frame " + std::to_string(GetScene().FrameCount()));
        co_await NextFrame{};
        log->Add("frame " + std::to_string(GetScene().FrameCount()));
    }

    Routine Seconds()
    {
        co_await WaitSeconds{0.1f};
        log->Add("woke at frame " + std::to_string(GetScene().FrameCount()));
    }

    // The name is taken by value so that it lives in the coroutine's own frame. A reference to the
    // caller's temporary string would dangle after the first wait.
    Routine Forever(std::string name)
    {
        for (;;) {
            co_await NextFrame{};
            log->Add(name);
        }
    }

    Routine StopsItself()
    {
        log->Add("before stop");
        // Stopping doesn't cut off the running code; control goes on to the next wait and is never
        // resumed from there.
        StopAllRoutines();
        co_await NextFrame{};
        log->Add("never");
    }

    Routine Throws()
    {
        // Waiting first makes the exception arise while the scene steps, not inside StartRoutine.
        co_await NextFrame{};
        throw Engine::InvalidOperationException("[Walker] TRIPPED");
    }
};

// Starts a routine as it is deactivated, as an item flying off a slot that vanished does.
struct Restarter : Walker {
    void OnDeactivation() override { StartRoutine(Forever("restarted")); }
};

struct RoutineFixture : testing::Test {
    Testing::Recorder log;
    Engine::Scene scene;
    // The recorder and the scene are declared earlier because this initialiser needs the scene,
    // and both then outlive the routines.
    Walker& walker = scene.CreateNode("walker").AddComponent<Walker>();
    RoutineFixture() { walker.log = &log; }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            scene.Step(0.025f);
    }
};

} // namespace

TEST_F(RoutineFixture, FirstPartRunsInsideStartThenOneStepPerFrame)
{
    walker.StartRoutine(walker.Frames());
    EXPECT_THAT(log.entries, ElementsAre("first part"));
    // Two waits take two steps, resuming at frames 1 and 2. The third step adds nothing, and the
    // finished routine has left the scene's count.
    Steps(3);
    EXPECT_THAT(log.entries, ElementsAre("first part", "frame 1", "frame 2"));
    EXPECT_EQ(scene.Routines().Count(), 0u);
}

TEST_F(RoutineFixture, WaitSecondsResumesAtTheFirstFrameThatReachesTheTime)
{
    walker.StartRoutine(walker.Seconds());
    Steps(6);
    EXPECT_THAT(log.entries, ElementsAre("woke at frame 4")); // 4 x 0.025 = 0.1
}

TEST_F(RoutineFixture, StopAllEndsOnlyThisComponentsRoutines)
{
    auto& other = scene.CreateNode("other").AddComponentWith<Walker>([&](Walker& w) { w.log = &log; });
    walker.StartRoutine(walker.Forever("mine"));
    other.StartRoutine(other.Forever("theirs"));
    Steps(1);
    walker.StopAllRoutines();
    Steps(1);
    // Both log in the first step, in the order they were started; only the other component's
    // routine is left for the second.
    EXPECT_THAT(log.entries, ElementsAre("mine", "theirs", "theirs"));
}

TEST_F(RoutineFixture, ARoutineCanStopItselfInItsFirstPart)
{
    walker.StartRoutine(walker.StopsItself());
    Steps(2);
    EXPECT_THAT(log.entries, ElementsAre("before stop"));
}

TEST_F(RoutineFixture, DeactivationAndDestructionEndRoutines)
{
    walker.StartRoutine(walker.Forever("tick"));
    Steps(1);
    walker.GetNode().SetActive(false);
    Steps(1);
    // Activating the node again doesn't revive the routine that deactivation ended, so there is
    // still a single tick.
    walker.GetNode().SetActive(true);
    Steps(1);
    EXPECT_THAT(log.entries, ElementsAre("tick"));

    walker.StartRoutine(walker.Forever("again"));
    scene.Destroy(walker.GetNode());
    Steps(3);
    EXPECT_THAT(log.entries, ElementsAre("tick", "again")) << "destruction waits for the end of its frame";
}

TEST_F(RoutineFixture, AnExceptionInARoutineIsLoggedAndTheFrameGoesOn)
{
    Engine::ScopedLogCapture capture;
    // The throwing routine starts first, so the other one logging in that same step shows that the
    // frame carried on. A single error over two steps shows that the failed routine isn't resumed.
    walker.StartRoutine(walker.Throws());
    walker.StartRoutine(walker.Forever("still here"));
    Steps(2);
    EXPECT_THAT(log.entries, ElementsAre("still here", "still here"));
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_THAT(capture.Errors()[0], testing::EndsWith("(routine): [Walker] TRIPPED"));
}

// A few owners stop one by one, many in one pass over the lists; either way every routine of the subtree ends,
// those its deactivation started included, and the rest of the scene keeps its own.
TEST_F(RoutineFixture, DestroyingASubtreeEndsEveryRoutineInItWhateverItsSize)
{
    for (int size : {3, 40}) {
        log.entries.clear();
        Engine::Node& crowd = scene.CreateNode("crowd");
        for (int i = 0; i < size; ++i) {
            Engine::Node& member = scene.CreateNode("member", &crowd);
            Walker& walking = member.AddComponentWith<Walker>([&](Walker& w) { w.log = &log; });
            walking.StartRoutine(walking.Forever("walks"));
            // Sits on the same node as the walker and starts a routine while the crowd is being
            // torn down; no "restarted" entry may appear.
            member.AddComponentWith<Restarter>([&](Restarter& r) { r.log = &log; });
        }
        walker.StartRoutine(walker.Forever("outside"));
        scene.DestroyImmediate(crowd);
        Steps(2);
        EXPECT_THAT(log.entries, ElementsAre("outside", "outside")) << size << " members";
        // Ends the outside routine so that the count must drop to zero, and so that the next size
        // starts with nothing running.
        walker.StopAllRoutines();
        EXPECT_EQ(scene.Routines().Count(), 0u) << size << " members";
    }
}
