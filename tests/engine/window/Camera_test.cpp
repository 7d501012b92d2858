/*
 * Checks the camera's projection by sending world points through it and reading where they land on
 * screen. The node supplies position and rotation, the camera the lens settings, and the caller
 * the window's aspect. The last test covers the eye that is moved back in narrow windows, which
 * the projection must use as well.
 */
#include "engine/window/Camera.h"

#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>

using Engine::Vec3;

namespace {

// Returns the point before the division by w, because the sign of w tells whether it is in front
// of the eye or behind it.
glm::vec4 Clip(const Engine::Camera& camera, const Engine::Node& node, Vec3 world, float aspect = 1)
{
    return camera.ViewProjection(node, aspect) * glm::vec4(world, 1);
}

// Divides by w, so the result is only meaningful for points in front of the eye. The window's
// edges are then at -1 and 1.
Vec3 Ndc(const Engine::Camera& camera, const Engine::Node& node, Vec3 world, float aspect = 1)
{
    const glm::vec4 clip = Clip(camera, node, world, aspect);
    return Vec3(clip) / clip.w;
}

} // namespace

TEST(Camera, LooksAlongTheNodesForwardWithRightAndUpOnScreen)
{
    Engine::Scene scene;
    Engine::Node& node = scene.CreateNode("Camera");
    node.SetPosition({0, 10, -10});
    node.SetRotation(Engine::Math::LookRotation(Vec3(0, -10, 10))); // down at the origin
    const Engine::Camera camera;

    const Vec3 centre = Ndc(camera, node, Vec3(0));
    EXPECT_NEAR(centre.x, 0, 1e-5f);
    EXPECT_NEAR(centre.y, 0, 1e-5f);
    EXPECT_GT(centre.z, -1);
    EXPECT_LT(centre.z, 1);
    EXPECT_GT(Ndc(camera, node, {1, 0, 0}).x, 0) << "world +x must be on the right";
    EXPECT_GT(Ndc(camera, node, {0, 1, 0}).y, 0) << "world up must be up on screen";
    EXPECT_LT(Ndc(camera, node, {0, 0, 5}).z, Ndc(camera, node, {0, 0, 20}).z) << "nearer must be shallower";
    // This point is on the line from the origin through the eye, as far behind the eye as the
    // origin is in front.
    EXPECT_LT(Clip(camera, node, {0, 20, -20}).w, 0) << "behind the camera";
}

TEST(Camera, FieldOfViewIsVerticalAndAspectWidensTheView)
{
    Engine::Scene scene;
    Engine::Node& node = scene.CreateNode("Camera");
    const Engine::Camera camera; // 60 degrees
    // 30 degrees above the axis is the top edge, whatever the aspect.
    const Vec3 edge(0, std::tan(30 * Engine::Math::kDegToRad) * 4, 4);
    EXPECT_NEAR(Ndc(camera, node, edge).y, 1, 1e-4f);
    EXPECT_NEAR(Ndc(camera, node, edge, 16.0f / 9).y, 1, 1e-4f);
    // The same offset turned sideways: it would touch the edge of a square window, and a window
    // 16/9 as wide puts it at 9/16 of the half width.
    EXPECT_NEAR(Ndc(camera, node, {edge.y, 0, 4}, 16.0f / 9).x, 9.0f / 16, 1e-4f);
}

TEST(Camera, ANarrowWindowMovesTheEyeBackUntilTheGroundAtTheFocusIsAsWideAsAsked)
{
    Engine::Scene scene;
    Engine::Node& node = scene.CreateNode("Camera");
    node.SetPosition({0, 10, -10});
    node.SetRotation(Engine::Math::LookRotation(Vec3(0, -10, 10))); // down at the origin, 14.14 away
    Engine::Camera camera;
    camera.fieldOfView = 36;
    camera.minHorizontalFieldOfView = 40;

    // Half the width seen per unit of distance is tan(18°) * 16 / 9, about 0.58, more than the
    // tan(20°), about 0.36, that is asked for.
    EXPECT_EQ(camera.Eye(node, 16.0f / 9), node.Position()) << "a wide window sees wide enough";
    // Upright 9:16: the eye moves back along its view, still looking at the origin.
    const Vec3 eye = camera.Eye(node, 9.0f / 16);
    const float wanted = std::tan(20 * Engine::Math::kDegToRad);
    const float seen = std::tan(18 * Engine::Math::kDegToRad) * 9 / 16;
    // The ground's half width must be sqrt(200) * tan(20°), while the window shows tan(18°) * 9 /
    // 16 per unit of distance. Dividing gives an eye about 28.16 from the origin instead of 14.14.
    EXPECT_NEAR(glm::length(eye), std::sqrt(200.0f) * wanted / seen, 1e-3f);
    EXPECT_NEAR(eye.x, 0, 1e-4f);
    // The eye started at (0, 10, -10), so moving straight back keeps y and -z equal.
    EXPECT_NEAR(eye.y, -eye.z, 1e-3f);
    // A point at the focus, as far to the side as 20 degrees from the original eye, is on the window's edge.
    const Vec3 side(std::sqrt(200.0f) * wanted, 0, 0);
    EXPECT_NEAR(Ndc(camera, node, side, 9.0f / 16).x, 1, 1e-3f);
    EXPECT_NEAR(Ndc(camera, node, Vec3(0), 9.0f / 16).x, 0, 1e-5f);

    camera.minHorizontalFieldOfView = 0;
    EXPECT_EQ(camera.Eye(node, 9.0f / 16), node.Position()) << "off by default";
}
