/*
 * Runs tween sequences on a scene node and checks the values they write, the order of their steps
 * and the ways they stop early. A test builds a sequence through the fixture's tween system,
 * advances the scene with Step, then reads the node's scale, the log that callbacks fill, and the
 * Ref handle. The handle reads empty once a sequence has finished, been killed or lost its target
 * or link. Nothing moves between frames, so each expected value follows from the number of frames
 * times their length.
 */
#include "engine/tween/Sequence.h"

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Engine::EEase;
using Engine::Ref;
using Engine::Sequence;
using Engine::Tween;
using Engine::Vec3;

namespace {

class SequenceTest : public ::testing::Test {
protected:
    // Without this the scene logs an exception thrown inside a frame and carries on; rethrowing
    // lets it fail the test instead.
    SequenceTest() { scene.SetRethrowExceptions(true); }

    // Binary fractions, so that frame times add up exactly.
    void Step(int frames = 1, float dt = 0.125f)
    {
        for (int i = 0; i < frames; ++i)
            scene.Step(dt);
    }

    // Must stay above tweens and node: members are initialised in declaration order, and both
    // references are taken from this scene.
    Engine::Scene scene;
    Engine::TweenSystem& tweens = scene.System<Engine::TweenSystem>();
    Engine::Node& node = scene.CreateNode("Popup");
    std::vector<std::string> log;
};

} // namespace

TEST_F(SequenceTest, KilledMidwayKeepsItsScaleAndNeverRunsItsEndStep)
{
    node.SetLocalScale(Vec3(0));
    Ref<Sequence> sequence = tweens.CreateSequence();
    sequence->Append(Tween::Scale(node, Vec3(1), 0.5f, EEase::OutBack)).AppendCallback([&] { log.push_back("end"); });
    // Two frames of 0.125 s make 0.25 s, half of the tween.
    Step(2);
    const Vec3 midway = node.LocalScale();
    EXPECT_GT(midway.x, 0);

    sequence->Kill();
    EXPECT_FALSE(sequence);
    // Another full second, well past the 0.25 s that were left, so a sequence still alive would
    // have logged its end step by now.
    Step(8);
    EXPECT_TRUE(log.empty());
    // Compared exactly: killing neither jumps to the target nor returns to the starting scale.
    EXPECT_EQ(node.LocalScale(), midway);
    EXPECT_EQ(tweens.PlayingCount(), 0u);
}

TEST_F(SequenceTest, OutBackOvershootsThenEndsExactlyAtTarget)
{
    node.SetLocalScale(Vec3(0.3f));
    tweens.CreateSequence()->Append(Tween::Scale(node, Vec3(1, 2, 1), 0.5f, EEase::OutBack));
    float highest = 0;
    // Four frames cover the 0.5 s. The last one lands on 2 exactly, so a highest value above 2 can
    // only come from an earlier frame.
    for (int i = 0; i < 4; ++i) {
        Step();
        highest = std::max(highest, node.LocalScale().y);
    }
    EXPECT_GT(highest, 2.0f);
    // Exact on purpose: the last frame must give the target itself, with no rounding left from
    // interpolating 0.3 to 1.
    EXPECT_EQ(node.LocalScale(), Vec3(1, 2, 1));
}

TEST_F(SequenceTest, InBackPullsBackBelowItsStartFirst)
{
    node.SetLocalScale(Vec3(1));
    tweens.CreateSequence()->Append(Tween::Scale(node, Vec3(0), 0.5f, EEase::InBack));
    // A quarter of the way in, the ease is still below zero. Going from 1 to 0, that puts the
    // scale above 1.
    Step();
    EXPECT_GT(node.LocalScale().x, 1.0f);
    Step(3);
    EXPECT_EQ(node.LocalScale(), Vec3(0));
}

TEST_F(SequenceTest, StepsRunInOrderAndTheEndStepRunsOnceAfterTheLastTween)
{
    node.SetLocalScale(Vec3(0));
    Ref<Sequence> sequence = tweens.CreateSequence();
    sequence->Append(Tween::Scale(node, Vec3(1), 0.25f, EEase::Linear))
        .AppendCallback([&] { log.push_back("middle at " + std::to_string(node.LocalScale().x)); })
        .Append(Tween::Scale(node, Vec3(3), 0.25f, EEase::Linear))
        .AppendCallback([&] { log.push_back("end at " + std::to_string(node.LocalScale().x)); });

    // The first tween takes two frames and the third is half of the second tween: 1 + (3 - 1) *
    // 0.5 = 2. The second tween therefore starts from the scale it finds when its turn comes;
    // starting from the 0 at the time of Append would give 1.5.
    Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"middle at 1.000000"}));
    EXPECT_FLOAT_EQ(node.LocalScale().x, 2.0f); // the second tween is halfway
    EXPECT_TRUE(sequence);
    // One frame finishes the second tween; the other five would reveal an end step that runs
    // twice.
    Step(6);
    EXPECT_EQ(log, (std::vector<std::string>{"middle at 1.000000", "end at 3.000000"}));
    EXPECT_FALSE(sequence); // finished: the handle reads empty
}

TEST_F(SequenceTest, TimeLeftOverFromOneTweenCarriesIntoTheNext)
{
    node.SetLocalScale(Vec3(0));
    tweens.CreateSequence()
        ->Append(Tween::Scale(node, Vec3(1), 0.25f, EEase::Linear))
        .Append(Tween::Scale(node, Vec3(2), 0.5f, EEase::Linear));
    Step(1, 0.375f); // the first ends and the second runs 0.125 of its 0.5 seconds
    // 1 + (2 - 1) * 0.125 / 0.5 = 1.25. If the leftover time were dropped, the scale would still
    // be 1.
    EXPECT_FLOAT_EQ(node.LocalScale().x, 1.25f);
}

TEST_F(SequenceTest, ZeroDurationTweenJumpsToItsTargetInTheFirstFrame)
{
    tweens.CreateSequence()->Append(Tween::Scale(node, Vec3(4), 0, EEase::OutBack)).AppendCallback([&] {
        log.push_back("end");
    });
    // Elapsed time and duration are both 0 here, so progress taken as their plain quotient would
    // be NaN and fail the comparison below. The callback must also follow in this same frame.
    Step(1, 0);
    EXPECT_EQ(node.LocalScale(), Vec3(4));
    EXPECT_EQ(log, (std::vector<std::string>{"end"}));
}

TEST_F(SequenceTest, DestroyedTargetStopsTheSequenceSilently)
{
    Engine::Node& doomed = scene.CreateNode("Doomed");
    Ref<Sequence> sequence = tweens.CreateSequence();
    sequence->Append(Tween::Scale(doomed, Vec3(0), 0.5f)).AppendCallback([&] { log.push_back("end"); });
    Step();
    scene.Destroy(doomed);
    // Opened after the destruction, so it holds only what the following frames log.
    Engine::ScopedLogCapture capture;
    Step(6);
    EXPECT_FALSE(sequence);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(SequenceTest, DestroyedLinkStopsTheSequenceBeforeItsEndStep)
{
    Engine::Node& owner = scene.CreateNode("View");
    Ref<Sequence> sequence = tweens.CreateSequence();
    // The link is a different node from the one being scaled. The target stays alive, so only the
    // loss of the link can stop this sequence.
    sequence->SetLink(owner).Append(Tween::Scale(node, Vec3(0), 0.25f)).AppendCallback([&] { log.push_back("end"); });
    Step();
    scene.DestroyImmediate(owner);
    Step(4);
    EXPECT_FALSE(sequence);
    EXPECT_TRUE(log.empty());
}

TEST_F(SequenceTest, EndStepMayKillItsOwnSequence)
{
    Ref<Sequence> sequence = tweens.CreateSequence();
    // The lambda captures the handle by reference and kills the sequence while that sequence is
    // running this very step. The step appended below must then not run, though it needs no time
    // of its own.
    sequence->AppendCallback([&] {
        log.push_back("first");
        sequence->Kill();
    });
    sequence->AppendCallback([&] { log.push_back("second"); });
    Step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(sequence);
}

TEST_F(SequenceTest, ColourTweenOfAMaterialReachesItsColourWithTheDefaultEase)
{
    auto& mesh = node.AddComponent<Engine::MeshRenderer>();
    Engine::Material& material = mesh.GetMaterial();
    material.mainColor = {0, 0, 1, 1};
    tweens.Play(Tween::Color(material, {1, 0, 0, 1}, 0.25f));
    Step();
    // Out-quad: three quarters of the way at half time.
    EXPECT_FLOAT_EQ(material.mainColor.r, 0.75f);
    // Blue runs the other way, from 1 to 0: 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(material.mainColor.b, 0.25f);
    Step();
    EXPECT_EQ(material.mainColor, (Engine::Rgba{1, 0, 0, 1}));
}

TEST_F(SequenceTest, ColourTweenStopsWhenItsRendererIsDestroyed)
{
    Engine::Node& zombie = scene.CreateNode("Zombie");
    auto& mesh = zombie.AddComponent<Engine::MeshRenderer>();
    Ref<Sequence> flash = tweens.Play(Tween::Color(mesh.GetMaterial(), {1, 0, 0, 1}, 0.5f));
    Step();
    scene.DestroyImmediate(zombie);
    Step(); // would write through a dangling material without the handle
    // Only 0.25 s of the 0.5 s have passed, so the handle is empty because the renderer went, not
    // because the tween ended.
    EXPECT_FALSE(flash);
}
