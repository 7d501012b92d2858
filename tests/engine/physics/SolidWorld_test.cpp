/*
 * Moves a body, given as a point and a radius, through box-shaped solids and checks where it ends.
 * The fixture owns a scene: one helper puts a SolidCollider on a new node, the other asks that
 * scene's SolidWorld for the move, so a wall blocks without the scene being stepped first.
 * Expected ends come from the wall's centre, half its thickness and the radius. Activity,
 * destruction and the trigger physics are checked against the same scene.
 */
#include "engine/physics/SolidWorld.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Engine::SolidCollider;
using Engine::SolidWorld;
using Engine::Vec3;

namespace {

constexpr float kRadius = 0.4f;

class SolidWorldTest : public testing::Test {
protected:
    SolidCollider& Wall(Vec3 at, Vec3 size, float yawDegrees = 0, Engine::Node* parent = nullptr)
    {
        Engine::Node& node = scene.CreateNode("Wall" + std::to_string(walls++), parent);
        // The position is in world space even under a parent: the wall placed at x = 100 below a
        // yard at x = 100 is met at 100.
        node.SetPosition(at);
        node.SetRotation(Engine::Math::Euler({0, yawDegrees, 0}));
        return node.AddComponentWith<SolidCollider>([&](SolidCollider& solid) { solid.size = size; });
    }
    Vec3 Move(Vec3 from, Vec3 to, float radius = kRadius) { return scene.System<SolidWorld>().Move(from, to, radius); }

    Engine::Scene scene;
    int walls = 0;
};

// A wall along x at z = 5, 0.3 thick (or none): a body walking north ends on its near side, at its radius from it,
// whether it takes one small step, one long frame or a leap far past the wall.
struct IntoWallCase {
    const char* name;
    float thickness;
    float walk;
};

class IntoWall : public SolidWorldTest, public testing::WithParamInterface<IntoWallCase> {};

TEST_P(IntoWall, EndsOnTheNearSideAtItsRadius)
{
    const IntoWallCase& c = GetParam();
    Wall({0, 0.5f, 5}, {10, 1, c.thickness});
    const Vec3 end = Move({0, 0, 4}, {0, 0, 4 + c.walk});
    const float nearSide = 5 - c.thickness / 2;
    EXPECT_LE(end.z, nearSide - kRadius + 1e-4f);
    // The body must also not stop early. With thickness 0.3 the limit is 4.85 - 0.4 = 4.45: a walk
    // of 0.1 ends at 4.1, a walk of 0.8 at 4.45 instead of 4.8.
    EXPECT_GE(end.z, std::min(4 + c.walk, nearSide - kRadius) - 1e-4f);
    EXPECT_FLOAT_EQ(end.x, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, IntoWall,
    testing::Values(IntoWallCase{"short_step_short_of_the_wall", 0.3f, 0.1f}, IntoWallCase{"step_into_the_wall", 0.3f, 0.8f},
                    IntoWallCase{"long_frame", 0.3f, 3}, IntoWallCase{"leap_far_past", 0.3f, 40},
                    IntoWallCase{"wall_of_no_thickness", 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SolidWorldTest, ABodyWalkingAslantIntoAWallSlidesAlongItAtTheSpeedAlongTheWall)
{
    Wall({0, 0.5f, 5}, {20, 1, 0.3f});
    // The start is 0.05 short of the limit at z = 4.45. The rest of the northward 3 is lost, while
    // x keeps its full 3.
    const Vec3 end = Move({0, 0, 4.4f}, {3, 0, 7.4f});
    EXPECT_NEAR(end.z, 5 - 0.15f - kRadius, 1e-3f);
    EXPECT_NEAR(end.x, 3, 1e-3f);
}

TEST_F(SolidWorldTest, ATurnedWallBlocksAlongItsOwnAxes)
{
    // A wall turned 90° about the vertical runs along z, at x = 5.
    Wall({5, 0.5f, 0}, {10, 1, 0.3f}, 90);
    const Vec3 end = Move({4, 0, 0}, {9, 0, 0});
    EXPECT_NEAR(end.x, 5 - 0.15f - kRadius, 1e-3f);
    EXPECT_NEAR(end.z, 0, 1e-3f);
}

TEST_F(SolidWorldTest, ABodyDrivenIntoAnInsideCornerStopsOutsideBothWalls)
{
    // Half of 10.3 is 5.15, the outer face of the other wall, so the two close the corner without
    // a gap.
    Wall({0, 0.5f, 5}, {10.3f, 1, 0.3f});
    Wall({5, 0.5f, 0}, {0.3f, 1, 10.3f});
    Vec3 at{3, 0, 3};
    for (int step = 0; step < 100; ++step)
        at = Move(at, at + Vec3(0.1f, 0, 0.1f));
    EXPECT_NEAR(at.x, 5 - 0.15f - kRadius, 1e-3f);
    EXPECT_NEAR(at.z, 5 - 0.15f - kRadius, 1e-3f);
}

TEST_F(SolidWorldTest, APlacedParentScalesAndMovesItsSolidsAndTheHeightIsTheWalks)
{
    Engine::Node& yard = scene.CreateNode("Yard");
    yard.SetPosition({100, 0, 0});
    yard.SetLocalScale({2, 1, 2});
    Wall({100, 0.5f, 10}, {10, 1, 0.5f}, 0, &yard); // 1 m thick at z = 10 once scaled
    // The wall's top is at y = 1 and the walk climbs to 3, yet it is blocked: height plays no part
    // and comes back as asked.
    const Vec3 end = Move({100, 0, 8}, {100, 3, 12});
    EXPECT_NEAR(end.z, 10 - 0.5f - kRadius, 1e-3f);
    EXPECT_FLOAT_EQ(end.y, 3);
    // The same walk away from the yard meets nothing.
    EXPECT_EQ(Move({0, 0, 8}, {0, 3, 12}), Vec3(0, 3, 12));
}

TEST_F(SolidWorldTest, AnInactiveOrDestroyedSolidBlocksNothingAndARadiusOfZeroWalksThrough)
{
    SolidCollider& wall = Wall({0, 0.5f, 5}, {10, 1, 0.3f});
    EXPECT_EQ(Move({0, 0, 4}, {0, 0, 6}, 0), Vec3(0, 0, 6));
    wall.GetNode().SetActive(false);
    EXPECT_EQ(Move({0, 0, 4}, {0, 0, 6}), Vec3(0, 0, 6));
    wall.GetNode().SetActive(true);
    EXPECT_LT(Move({0, 0, 4}, {0, 0, 6}).z, 5);
    // The reference `wall` dangles from here on.
    scene.DestroyImmediate(wall.GetNode());
    EXPECT_EQ(scene.System<SolidWorld>().SolidCount(), 0u);
    EXPECT_EQ(Move({0, 0, 4}, {0, 0, 6}), Vec3(0, 0, 6));
}

TEST_F(SolidWorldTest, SolidsAreNoTriggersAndNeverTouchTheTriggerPhysics)
{
    Wall({0, 0.5f, 0}, {10, 1, 10});
    Engine::Node& volume = scene.CreateNode("Volume");
    volume.AddComponent<Engine::Collider>();
    scene.Step(0.02f);
    // The solid is not counted here; the one collider is the volume's.
    EXPECT_EQ(scene.System<Engine::PhysicsWorld>().ColliderCount(), 1u);
    EXPECT_EQ(scene.System<Engine::PhysicsWorld>().ContactCount(), 0u);
}

} // namespace
