/*
 * Checks how a hit lowers the bar and how long the bar's node then stays active. The fixture puts
 * the slider and the damage component on separate nodes and links them through the slider field.
 * Tests call ReceiveDamage directly, and time passes only through Frames.
 */
#include "gameplay/PlayerDamage.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

// Frames of 0.25 s, so that the 2-second wait ends on a frame boundary.
struct PlayerDamageTest : testing::Test {
    PlayerDamageTest()
    {
        scene.SetRethrowExceptions(true);
        bar.SetValue(1);
        barNode.SetActive(false);
        damage.slider = bar;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            scene.Step(0.25f);
    }

    // Must stay the first member: the references below are initialised from it, in declaration
    // order.
    Engine::Scene scene;
    Engine::Node& barNode = scene.CreateNode("HP bar");
    Engine::Slider& bar = barNode.AddComponent<Engine::Slider>();
    Gameplay::PlayerDamage& damage = scene.CreateNode("Player").AddComponent<Gameplay::PlayerDamage>();
};

} // namespace

TEST_F(PlayerDamageTest, AHitShowsTheBarLowersItAndHidesItTwoSecondsLater)
{
    Frames(1);
    damage.ReceiveDamage();
    EXPECT_TRUE(barNode.ActiveSelf());
    EXPECT_FLOAT_EQ(bar.Value(), 0.975f);
    // Seven frames make 1.75 s, so the bar still shows; the eighth reaches 2 s and hides it.
    Frames(7);
    EXPECT_TRUE(barNode.ActiveSelf());
    Frames(1);
    EXPECT_FALSE(barNode.ActiveSelf());
}

TEST_F(PlayerDamageTest, AnotherHitKeepsTheBarUpUntilTwoSecondsAfterIt)
{
    Frames(1);
    damage.ReceiveDamage();
    Frames(4);
    damage.ReceiveDamage();
    EXPECT_FLOAT_EQ(bar.Value(), 0.95f);
    Frames(7); // 2.75 s after the first hit
    EXPECT_TRUE(barNode.ActiveSelf());
    Frames(1);
    EXPECT_FALSE(barNode.ActiveSelf());
}

TEST_F(PlayerDamageTest, TheBarStopsAtItsMinimum)
{
    // Less than the 0.025 one hit takes, so the result has to stop at 0.
    bar.SetValue(0.01f);
    damage.ReceiveDamage();
    EXPECT_FLOAT_EQ(bar.Value(), 0);
    damage.ReceiveDamage();
    EXPECT_FLOAT_EQ(bar.Value(), 0);
    EXPECT_TRUE(barNode.ActiveSelf());
}
