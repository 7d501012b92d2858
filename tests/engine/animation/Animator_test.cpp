/*
 * Checks state playback, layers, triggers and animation events of an animator attached to a scene
 * node. Time moves either through whole scene steps, as in a game, or by calling Advance on the
 * animator alone, which leaves the scene's clock where it is. When the state time passes an event,
 * its name is looked up among the operations that the component registry holds for the components
 * of the same node. The recorder component turns those deliveries into strings, so the tests
 * compare one ordered log. The registry is a single shared instance, so registrations made in one
 * test are still there in the next.
 */
#include "engine/animation/Animator.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Engine::AnimationState;
using Engine::Animator;

namespace {

// Receives animation events by name, as a shooter's Die() or a zombie's footstep would.
class EventRecorder final : public Engine::Component {
public:
    // Records the scene's time, not the event's place in the state. std::to_string prints six
    // decimals, so a step ending at 0.375 s gives "Hit at 0.375000".
    void Hit() { log.push_back("Hit at " + std::to_string(GetScene().Time())); }
    void Say(std::string text) { log.push_back("Say " + text); }
    void Die()
    {
        // Logged before the switch, so the entry stands even though Play changes the state in the
        // middle of event delivery.
        log.push_back("Die");
        GetNode().GetComponent<Animator>()->Play("death");
    }
    std::vector<std::string> log;
};

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest()
    {
        // This body runs after the member initialisers below, so the components are already on the
        // node when their operations are registered.
        Engine::ComponentRegistry::Instance()
            .Register<EventRecorder>()
            .Operation("Hit", &EventRecorder::Hit)
            .Operation("Say", &EventRecorder::Say)
            .Operation("Die", &EventRecorder::Die);
        scene.SetRethrowExceptions(true);
    }

    // The default step of 0.125 s is an exact binary fraction, so repeated steps add up without
    // rounding and the logged times can be compared as text.
    void Step(int frames = 1, float dt = 0.125f)
    {
        for (int i = 0; i < frames; ++i)
            scene.Step(dt);
    }

    // Must stay the first member: the references below are initialised in order of declaration and
    // refer to objects created through this scene.
    Engine::Scene scene;
    Engine::Node& node = scene.CreateNode("Zombie");
    Animator& animator = node.AddComponent<Animator>();
    EventRecorder& recorder = node.AddComponent<EventRecorder>();
};

} // namespace

TEST_F(AnimatorTest, BoolParametersReadBackWhatWasSetAndFalseWhenNeverSet)
{
    EXPECT_FALSE(animator.GetBool("Move"));
    animator.SetBool("Move", true);
    animator.SetBool("Shooting", false);
    EXPECT_TRUE(animator.GetBool("Move"));
    EXPECT_FALSE(animator.GetBool("Shooting"));
    animator.SetBool("Move", false);
    EXPECT_FALSE(animator.GetBool("Move"));
}

TEST_F(AnimatorTest, TriggersStaySetUntilResetAndAreIndependent)
{
    animator.SetTrigger("Hit");
    // Setting it twice and resetting it once leaves it clear: a trigger is a flag, not a count.
    animator.SetTrigger("Hit");
    Step(3);
    EXPECT_TRUE(animator.IsTriggerSet("Hit"));
    EXPECT_FALSE(animator.IsTriggerSet("Death"));
    animator.ResetTrigger("Hit");
    animator.ResetTrigger("Attack"); // never set: nothing to do
    EXPECT_FALSE(animator.IsTriggerSet("Hit"));
}

TEST_F(AnimatorTest, LayerWeightsAreFoundByName)
{
    EXPECT_EQ(animator.GetLayerIndex("Base Layer"), 0);
    EXPECT_EQ(animator.GetLayerWeight(0), 1.0f);
    EXPECT_EQ(animator.GetLayerIndex("UpperBody"), -1);

    const int upper = animator.AddLayer("UpperBody");
    EXPECT_EQ(upper, 1);
    // Adding a name that exists returns its index and ignores the new weight: the layer keeps 0,
    // not 0.5.
    EXPECT_EQ(animator.AddLayer("UpperBody", 0.5f), upper);
    EXPECT_EQ(animator.GetLayerIndex("UpperBody"), upper);
    EXPECT_EQ(animator.GetLayerWeight(upper), 0.0f);
    animator.SetLayerWeight(upper, 1);
    EXPECT_EQ(animator.GetLayerWeight(upper), 1.0f);
}

TEST_F(AnimatorTest, LayerIndexOutOfRangeIsLoggedAndChangesNothing)
{
    Engine::ScopedLogCapture capture;
    // An unknown name yields -1, which goes straight into the setter, so a misspelt layer ends as
    // a logged error.
    animator.SetLayerWeight(animator.GetLayerIndex("UpperBody"), 1);
    EXPECT_EQ(animator.GetLayerWeight(3), 0.0f);
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"[Animator] Layer index -1 is out of range",
                                                          "[Animator] Layer index 3 is out of range"}));
    EXPECT_EQ(animator.GetLayerWeight(0), 1.0f);
}

TEST_F(AnimatorTest, FirstStatePlaysAtOnceAndPlayRestartsByName)
{
    // The fields are the name, the length in seconds, whether it loops, the events and the state
    // to go on to at the end, where an empty name means none.
    animator.AddState({"Zombie Walk 2", 1.0f, true, {}, ""});
    animator.AddState({"death", 2.0f, false, {}, ""});
    EXPECT_EQ(animator.CurrentState(), "Zombie Walk 2");
    Step(10); // 1.25 s into a 1 s loop
    EXPECT_FLOAT_EQ(animator.StateTime(), 0.25f);

    animator.Play("death");
    EXPECT_EQ(animator.CurrentState(), "death");
    EXPECT_EQ(animator.StateTime(), 0.0f);
    Step(20);
    EXPECT_FLOAT_EQ(animator.StateTime(), 2.0f); // holds at its end
}

TEST_F(AnimatorTest, PlayingAnUnknownStateIsLoggedAndKeepsTheCurrentOne)
{
    animator.AddState({"Idle", 1.0f, true, {}, ""});
    Engine::ScopedLogCapture capture;
    animator.Play("Death");
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"[Animator] State \"Death\" could not be found"}));
    EXPECT_EQ(animator.CurrentState(), "Idle");
}

TEST_F(AnimatorTest, EventFiresWhenTheStateTimePassesItOncePerLoopPass)
{
    // Steps end at 0.125, 0.25 and 0.375 s, so the third is the first to pass 0.3 s. In the second
    // loop the event is due at 0.8 s and fires in the step ending at 0.875 s.
    animator.AddState({"Walk", 0.5f, true, {{0.3f, "Hit", {}}}, ""});
    Step(4); // 0.5 s: passed 0.3 once
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"Hit at 0.375000"}));
    Step(4);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"Hit at 0.375000", "Hit at 0.875000"}));

    recorder.log.clear();
    Step(1, 1.5f); // three passes in one long frame
    EXPECT_EQ(recorder.log.size(), 3u);
}

TEST_F(AnimatorTest, EventOfAStateThatPlaysThroughFiresOnceIncludingAtItsEnds)
{
    // One event sits at the very start and one at the very end. The clock reaches 0.5 s on the
    // fourth step and rests there for seven more, yet the end event must fire once.
    animator.AddState({"Attack", 0.5f, false, {{0, "Say", {"start"}}, {0.5f, "Say", {"end"}}}, ""});
    Step(1);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"Say start"}));
    Step(10);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"Say start", "Say end"}));

    animator.Play("Attack"); // replaying starts the events over
    Step(10);
    EXPECT_EQ(recorder.log.size(), 4u);
}

TEST_F(AnimatorTest, EventsOfOneFrameFireInTimeOrderAndStopWhenOneChangesTheState)
{
    // The events are listed out of order, and a single frame of 0.75 s passes all four. They must
    // be delivered by time: 0.2, 0.4, then 0.5, whose handler plays "death" and so cancels the one
    // at 0.6.
    animator.AddState({"Shoot", 1.0f, false, {{0.4f, "Say", {"second"}}, {0.2f, "Say", {"first"}},
                                               {0.5f, "Die", {}}, {0.6f, "Say", {"too late"}}}, ""});
    animator.AddState({"death", 1.0f, false, {}, ""});
    Step(1, 0.75f);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"Say first", "Say second", "Die"}));
    EXPECT_EQ(animator.CurrentState(), "death");
}

TEST_F(AnimatorTest, EventWithoutAReceiverIsLoggedAndTheFrameGoesOn)
{
    animator.AddState({"Idle", 1.0f, false, {{0.1f, "Footstep", {}}, {0.2f, "Hit", {}}}, ""});
    Engine::ScopedLogCapture capture;
    Step(2);
    EXPECT_EQ(capture.Errors(),
              (std::vector<std::string>{"[Animator] Animation event \"Footstep\" has no receiver on node \"Zombie\""}));
    EXPECT_EQ(recorder.log.size(), 1u);
}

namespace {
// Writes into the node's EventRecorder, so that one log shows the order of all receivers.
template <int N>
class Echo final : public Engine::Component {
public:
    void Hit()
    {
        Engine::Node& node = GetNode();
        node.GetComponent<EventRecorder>()->log.push_back("Echo" + std::to_string(N) + " Hit");
    }
    // Adds a receiver while the event is being delivered.
    void Grow()
    {
        // Member functions of a template are instantiated only when used, so registering Grow for
        // one N creates the next type without starting an endless chain.
        Engine::Node& node = GetNode();
        node.AddComponent<Echo<N + 1>>();
    }
};
} // namespace

// Receivers are found once, not at each event; what changes on the node or in the registry afterwards counts.
TEST_F(AnimatorTest, ReceiversFollowComponentsAndOperationsAddedAfterAnEventFired)
{
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<Echo<1>>().Operation("Hit", &Echo<1>::Hit);
    registry.Register<Echo<2>>();
    animator.AddState({"Walk", 1.0f, true, {{0.5f, "Hit", {}}}, ""});
    node.AddComponent<Echo<2>>();
    // Advancing one full length of the loop passes the event at 0.5 s exactly once. The scene is
    // not stepped, so its logged time stays at zero.
    animator.Advance(1.0f);
    node.AddComponent<Echo<1>>();
    animator.Advance(1.0f);
    // Registering the type again adds the operation to a component that is already on the node,
    // and it must then receive the next event.
    registry.Register<Echo<2>>().Operation("Hit", &Echo<2>::Hit);
    animator.Advance(1.0f);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"Hit at 0.000000", "Hit at 0.000000", "Echo1 Hit",
                                                      "Hit at 0.000000", "Echo2 Hit", "Echo1 Hit"}))
        << "in the order of the node's components";
}

TEST_F(AnimatorTest, AReceiverAddedByAnEventReceivesOnlyTheEventsAfterIt)
{
    auto& registry = Engine::ComponentRegistry::Instance();
    // The event name is bound to Grow, so delivering "Hit" adds a component to the node while its
    // receivers are being called. Numbers 3 and 4 keep clear of the registrations left by the test
    // above.
    registry.Register<Echo<3>>().Operation("Hit", &Echo<3>::Grow);
    registry.Register<Echo<4>>().Operation("Hit", &Echo<4>::Hit);
    node.AddComponent<Echo<3>>();
    animator.AddState({"Walk", 1.0f, true, {{0.5f, "Hit", {}}}, ""});
    animator.Advance(1.0f);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"Hit at 0.000000"}));
    animator.Advance(1.0f);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"Hit at 0.000000", "Hit at 0.000000", "Echo4 Hit"}));
}

TEST_F(AnimatorTest, InactiveAnimatorDoesNotAdvance)
{
    animator.AddState({"Walk", 0.5f, true, {{0.25f, "Hit", {}}}, ""});
    node.SetActive(false);
    Step(8);
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(animator.StateTime(), 0.0f);
}

TEST(AnimatorTransitions, ATriggerPlaysItsStateWhichGoesOnToTheNextWhenItEnds)
{
    Engine::Scene scene;
    auto& animator = scene.CreateNode("zombie").AddComponent<Engine::Animator>();
    animator.AddState({"walk", 1.0f, true, {}, ""});
    animator.AddState({"attack", 0.5f, false, {}, "walk"});
    animator.AddTriggerTransition("Attack", "attack");
    animator.SetTrigger("Attack");
    EXPECT_EQ(animator.CurrentState(), "attack");
    EXPECT_FALSE(animator.IsTriggerSet("Attack")) << "the transition uses the trigger up";
    animator.Advance(0.3f);
    // 0.6 s is already past the length of 0.5 s, but the state still holds at its end during this
    // call. The next Advance moves on to "walk".
    animator.Advance(0.3f);
    EXPECT_EQ(animator.CurrentState(), "attack");
    animator.Advance(0.1f);
    EXPECT_EQ(animator.CurrentState(), "walk");
    animator.SetTrigger("Hit");
    EXPECT_TRUE(animator.IsTriggerSet("Hit")) << "a trigger without a transition stays set";
}

// A corpse lying in a loop without events leaves "every frame"; its clock must go on as if it had stayed, stand
// still while it is inactive, and a state with events played on it must fire them from the next frame.
TEST_F(AnimatorTest, AnAnimatorWithNothingDueRestsWithoutLosingTimeAndWakesForEvents)
{
    // Hides the fixture's recorder of the same name; the log checked below is this one's.
    auto& recorder = node.AddComponent<EventRecorder>();
    animator.AddState({"lie", 1.0f, true, {}, ""});
    animator.AddState({"twitch", 1.0f, false, {{0.25f, "Hit", {}}}, ""});
    Step(3);
    EXPECT_FLOAT_EQ(animator.StateTime(), 0.375f);

    node.SetActive(false);
    Step(2);
    node.SetActive(true);
    // The two steps while inactive do not count: 0.375 s plus these two steps of 0.125 s gives
    // 0.625 s.
    Step(2);
    EXPECT_FLOAT_EQ(animator.StateTime(), 0.625f);

    animator.Play("twitch");
    Step(3);
    // The event at 0.25 s is met exactly by the second of the three steps, one step before the
    // scene's present time.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"Hit at " + std::to_string(scene.Time() - 0.125)}));
    EXPECT_FLOAT_EQ(animator.StateTime(), 0.375f);
}
