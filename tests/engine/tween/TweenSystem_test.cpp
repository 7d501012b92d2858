/*
 * Checks how the tween system schedules sequences within a scene's frames: when a new one first
 * advances, what an exception in a step does to the others, and what a reused sequence keeps.
 * Sequences are made with CreateSequence or Play and advance only through Scene::Step. One created
 * while a frame is running, by a component or by another sequence's step, waits for the next
 * frame.
 */
#include "engine/tween/TweenSystem.h"

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using Engine::EEase;
using Engine::Ref;
using Engine::Sequence;
using Engine::Tween;
using Engine::Vec3;

namespace {

// Starts a tween from inside a frame, as a component reacting to an event does.
class Starter final : public Engine::Component {
public:
    // Plays the tween in its first frame only; the flag keeps later frames from starting another
    // on the same node.
    void EveryFrame() override
    {
        if (started)
            return;
        started = true;
        GetScene().System<Engine::TweenSystem>().Play(Tween::Scale(GetNode(), Vec3(2), 0.5f, EEase::Linear));
    }
    bool started = false;
};

} // namespace

TEST(TweenSystem, SequenceCreatedDuringAFrameStartsInTheNextOne)
{
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    Engine::Node& node = scene.CreateNode("Node");
    node.AddComponent<Starter>();
    scene.Step(0.25f);
    // The tween was created in this frame, so none of the frame's 0.25 s counts towards it.
    EXPECT_EQ(node.LocalScale(), Vec3(1));
    scene.Step(0.25f);
    // Only the second frame counts: 1 + (2 - 1) * 0.25 / 0.5 = 1.5.
    EXPECT_FLOAT_EQ(node.LocalScale().x, 1.5f);
}

TEST(TweenSystem, SequenceCreatedByAnEndStepWaitsForTheNextFrame)
{
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    auto& tweens = scene.System<Engine::TweenSystem>();
    std::vector<std::string> log;
    tweens.CreateSequence()->AppendCallback([&] {
        log.push_back("first");
        // Adds a sequence while the system is still working through its current ones. It already
        // counts as playing after this frame, but its step has not run.
        tweens.CreateSequence()->AppendCallback([&] { log.push_back("second"); });
    });
    scene.Step(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_EQ(tweens.PlayingCount(), 1u);
    scene.Step(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(tweens.PlayingCount(), 0u);
}

TEST(TweenSystem, ExceptionFromAnEndStepIsLoggedAndOtherSequencesGoOn)
{
    // Rethrowing stays off, unlike in the other tests here, because the scene's own catching and
    // logging is what is checked.
    Engine::Scene scene;
    auto& tweens = scene.System<Engine::TweenSystem>();
    Engine::Node& node = scene.CreateNode("Node");
    tweens.CreateSequence()->AppendCallback([] { throw std::runtime_error("broken"); });
    tweens.Play(Tween::Scale(node, Vec3(0), 0.1f));
    Engine::ScopedLogCapture capture;
    // Longer than the 0.1 s tween, so the scale must reach its target in the same frame as the
    // exception.
    scene.Step(0.2f);
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"[Scene] Exception in scene (tween end step): broken"}));
    EXPECT_EQ(node.LocalScale(), Vec3(0));
}

// A finished sequence's memory and steps go to the next one: the old handle must not come back to life in it,
// and the new one must start with no steps of the old.
TEST(TweenSystem, AReusedSequenceIsNewToItsHandlesAndItsSteps)
{
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    auto& tweens = scene.System<Engine::TweenSystem>();
    Engine::Node& node = scene.CreateNode("Node");
    std::vector<std::string> log;
    Ref<Sequence> first = tweens.Play(Tween::Scale(node, Vec3(2), 0.1f, EEase::Linear));
    // Play returns a sequence that still accepts steps; this one runs after the tween.
    first->AppendCallback([&] { log.push_back("first"); });
    scene.Step(0.2f);
    ASSERT_FALSE(first);

    Ref<Sequence> second = tweens.CreateSequence();
    second->AppendCallback([&] { log.push_back("second"); });
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    scene.Step(0.1f);
    // A second "first" would mean that the old callback had stayed behind in the reused sequence.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_FLOAT_EQ(node.LocalScale().x, 2.0f);
    EXPECT_FALSE(second);
}
