/*
 * Steps a follower that moves and turns a separate body towards a target. Distance and direction
 * are measured in the horizontal plane, so the targets sit at other heights to prove that height
 * changes neither.
 */
#include "gameplay/FollowTransform.h"

#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace FollowTests {

using Engine::Vec3;

class FollowTransformTest : public ::testing::Test {
protected:
    FollowTransformTest()
    {
        scene.SetRethrowExceptions(true);
        scene.CreateNode("Follower").AddComponentWith<Gameplay::FollowTransform>([&](Gameplay::FollowTransform& f) {
            f._target = target;
            f._body = body;
        });
    }

    void Step() { scene.Step(scene.FixedDeltaTime()); }

    Engine::Scene scene;
    Engine::Node& target = scene.CreateNode("Target");
    Engine::Node& body = scene.CreateNode("Body");
};

TEST_F(FollowTransformTest, WalksTowardsTheTargetAtItsOwnHeight)
{
    target.SetPosition({0, 7, 2});
    Step();
    // The step lasts 0.02 s, so the default speed is 1 unit a second. The body keeps y = 0
    // although the target is at 7.
    EXPECT_NEAR(body.Position().z, 0.02f, 1e-6f);
    EXPECT_EQ(body.Position().y, 0);
    EXPECT_NEAR(body.Forward().z, 1, 1e-6f);
}

TEST_F(FollowTransformTest, StandsAtTheStoppingDistanceButStillTurnsTowardsTheTarget)
{
    target.SetPosition({0.5f, 3, 0}); // exactly 0.5 away in the plane
    Step();
    EXPECT_EQ(body.Position(), Vec3(0));
    EXPECT_NEAR(body.Forward().x, 1, 1e-6f);

    // The previous step left the body facing along x, so the identity found below shows that a
    // zero direction resets the turn.
    target.SetPosition({0, 3, 0}); // standing on the goal: a zero look direction
    Step();
    EXPECT_EQ(body.Rotation(), Engine::Math::Identity);
    EXPECT_EQ(body.Position(), Vec3(0));
}

} // namespace FollowTests
