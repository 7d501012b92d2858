/*
 * Checks that animation events can switch the upper body layer of the animator on the same node. A
 * clip names EnableLayer and DisableLayer as its events, and the layer's weight shows which one
 * ran last. A second case has no such layer and expects a logged error instead.
 */
#include "gameplay/EnableAnimLayer.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "gameplay/SceneReactionRegistration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

struct EnableAnimLayerTest : testing::Test {
    EnableAnimLayerTest()
    {
        // Members are initialised before this body runs, so both components already exist here.
        // The clip events that name their operations come later.
        Gameplay::RegisterSceneReactionComponents();
        scene.SetRethrowExceptions(true);
    }
    Engine::ScopedLogCapture log;
    Engine::Scene scene;
    Engine::Node& node = scene.CreateNode("Rifleman");
    Engine::Animator& animator = node.AddComponent<Engine::Animator>();
    Gameplay::EnableAnimLayer& layer = node.AddComponent<Gameplay::EnableAnimLayer>();
};

} // namespace

TEST_F(EnableAnimLayerTest, AnimationEventsSwitchTheUpperBodyLayer)
{
    const int upperBody = animator.AddLayer("UpperBody");
    // The shooting clip turns the layer on as it starts and off at its end.
    Engine::AnimationState shoot;
    shoot.name = "Shoot";
    shoot.length = 0.5f;
    // With steps of 0.25 s, the first passes the event at 0 and leaves weight 1, and the second
    // reaches 0.5 and sets it back to 0.
    shoot.events.push_back({0, "EnableLayer", {}});
    shoot.events.push_back({0.5f, "DisableLayer", {}});
    animator.AddState(shoot);
    scene.Step(0.25f);
    EXPECT_EQ(layer.GetAnimator(), &animator);
    EXPECT_FLOAT_EQ(animator.GetLayerWeight(upperBody), 1);
    scene.Step(0.25f);
    EXPECT_FLOAT_EQ(animator.GetLayerWeight(upperBody), 0);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(EnableAnimLayerTest, AControllerWithoutTheLayerReportsIt)
{
    scene.Step(0.25f);
    // No UpperBody layer was added, so the index is -1. The animator must reject it without
    // falling back to layer 0.
    layer.EnableLayer();
    EXPECT_THAT(log.Errors(), ElementsAre("[Animator] Layer index -1 is out of range"));
    EXPECT_FLOAT_EQ(animator.GetLayerWeight(0), 1) << "the base layer is untouched";
}
