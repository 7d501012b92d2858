/*
 * Checks the debug lines gathered for a scene's colliders against the shapes they stand for. A
 * test adds colliders through the fixture, sets their sizes, then gathers lines for the whole
 * scene and measures their end points in world space. The checks cover node position, scale and
 * rotation, the collider's own centre, and nodes that are inactive.
 */
#include "engine/window/ColliderLines.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

using Engine::DebugLine;
using Engine::EColliderShape;
using Engine::Vec3;

namespace {

// Pure green, so that checking the green channel shows the requested colour was passed on to the
// lines.
constexpr Engine::Rgba kColor{0, 1, 0, 1};

class ColliderLinesFixture : public testing::Test {
protected:
    // Returns the collider so that a test can go on setting its sizes; they count as long as they
    // are set before Gather.
    Engine::Collider& Add(const char* name, EColliderShape shape, Vec3 position)
    {
        Engine::Node& node = scene.CreateNode(name);
        node.SetPosition(position);
        auto& collider = node.AddComponent<Engine::Collider>();
        collider.shape = shape;
        return collider;
    }

    // Starts from an empty list each time, so its size is the line count of the whole scene.
    std::vector<DebugLine> Gather()
    {
        std::vector<DebugLine> lines;
        Engine::GatherColliderLines(scene, kColor, lines);
        return lines;
    }

    Engine::Scene scene;
};

} // namespace

TEST_F(ColliderLinesFixture, SphereIsThreeCirclesAtItsScaledRadiusAroundItsCentre)
{
    auto& sphere = Add("Sphere", EColliderShape::Sphere, {2, 0, -1});
    sphere.radius = 0.5f;
    sphere.center = {0, 1, 0};
    sphere.GetNode().SetLocalScale({1, 3, 2}); // the physics world takes the largest axis
    const auto lines = Gather();
    ASSERT_EQ(lines.size(), 3u * 24u);
    for (const DebugLine& line : lines) {
        // The collider's centre is scaled by its node before the position is added: y = 0 + 1 * 3
        // = 3. The radius takes the largest scale, 0.5 * 3 = 1.5, although x is scaled by 1 only.
        EXPECT_NEAR(glm::length(line.start - Vec3(2, 3, -1)), 1.5f, 1e-4f);
        EXPECT_NEAR(glm::length(line.end - Vec3(2, 3, -1)), 1.5f, 1e-4f);
        EXPECT_EQ(line.color.g, 1);
    }
}

TEST_F(ColliderLinesFixture, BoxIsItsTwelveEdgesTurnedWithItsNode)
{
    auto& box = Add("Box", EColliderShape::Box, {0, 0, 0});
    box.size = {2, 4, 6};
    box.GetNode().SetRotation(Engine::Math::LookRotation({1, 0, 0})); // local z along world x
    const auto lines = Gather();
    ASSERT_EQ(lines.size(), 12u);
    std::vector<float> lengths;
    for (const DebugLine& line : lines) {
        // Every corner lies at (+-3, +-2, +-1) once local z is world x.
        for (Vec3 corner : {line.start, line.end}) {
            EXPECT_NEAR(std::abs(corner.x), 3, 1e-4f);
            EXPECT_NEAR(std::abs(corner.y), 2, 1e-4f);
            EXPECT_NEAR(std::abs(corner.z), 1, 1e-4f);
        }
        lengths.push_back(glm::length(line.end - line.start));
    }
    // A box has four parallel edges along each dimension. Counting them by length catches a wrong
    // connection between corners, such as a diagonal, which the corner checks alone would accept.
    for (float expected : {2.0f, 4.0f, 6.0f}) {
        auto near = [&](float length) { return std::abs(length - expected) < 1e-4f; };
        EXPECT_EQ(std::count_if(lengths.begin(), lengths.end(), near), 4) << expected;
    }
}

TEST_F(ColliderLinesFixture, CapsuleSpansItsHeightAlongItsAxis)
{
    auto& capsule = Add("Capsule", EColliderShape::Capsule, {0, 0, 0});
    capsule.radius = 0.5f;
    capsule.height = 3;
    // Direction 0 lays the capsule along x, the axis measured below.
    capsule.direction = 0;
    // Start beyond any coordinate used here, so that the first point replaces both.
    float minX = 1e9f, maxX = -1e9f;
    for (const DebugLine& line : Gather())
        for (Vec3 p : {line.start, line.end}) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            // Distance from the x axis: neither the wall nor the caps may reach beyond the radius.
            EXPECT_LE(std::hypot(p.y, p.z), 0.5f + 1e-4f);
        }
    // The height of 3 includes both round caps, so the ends are at 1.5 from the middle. If the
    // caps came on top of it, they would be at 2.
    EXPECT_NEAR(minX, -1.5f, 1e-4f);
    EXPECT_NEAR(maxX, 1.5f, 1e-4f);
}

TEST_F(ColliderLinesFixture, InactiveCollidersAndTheirSubtreesDrawNothing)
{
    Add("Off", EColliderShape::Sphere, {0, 0, 0}).GetNode().SetActive(false);
    auto& disabledParent = scene.CreateNode("Hidden");
    // This child is not switched off itself; it must disappear because its parent is inactive.
    scene.CreateNode("Child", &disabledParent).AddComponent<Engine::Collider>();
    disabledParent.SetActive(false);
    EXPECT_TRUE(Gather().empty());
}
