/*
 * Checks the test that decides whether something may be visible, first for plain spheres and then
 * for a render item reduced to its bounding sphere. The frustum is built from a camera's
 * view-projection matrix, so its planes follow that camera's lens and node. A sphere is rejected
 * only when it is wholly on the outer side of a plane.
 */
#include "engine/window/Frustum.h"

#include "engine/scene/Scene.h"
#include "engine/window/Camera.h"
#include "engine/window/RenderItem.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

using Engine::Frustum;
using Engine::Vec3;

namespace {

// An eye at the origin looking along +z, 90 degrees wide and high, seeing from 0.1 to 100.
Frustum Ahead(Engine::Scene& scene)
{
    Engine::Node& eye = scene.CreateNode("Eye");
    Engine::Camera camera;
    camera.fieldOfView = 90;
    camera.farPlane = 100;
    // An aspect of 1 makes the view as wide as it is high, so the side borders are where x or y
    // equals z in size.
    return Frustum(camera.ViewProjection(eye, 1));
}

} // namespace

TEST(Frustum, SkipsOnlySpheresWhollyOutsideAPlane)
{
    Engine::Scene scene;
    const Frustum view = Ahead(scene);
    struct Case {
        const char* what;
        Vec3 center;
        float radius;
        bool mayContain;
    };
    // At z = 10 the right border is at x = 10. A centre at x = 12 is (12 - 10) / sqrt(2), about
    // 1.41, outside that plane, so a radius of 2 reaches in; at x = 30 the distance is about 14.1
    // and a radius of 1 does not.
    const Case cases[] = {
        {"straight ahead", {0, 0, 10}, 0.5f, true},
        {"behind the eye", {0, 0, -10}, 0.5f, false},
        {"behind, but reaching past the eye", {0, 0, -1}, 2, true},
        {"beyond the far plane", {0, 0, 120}, 5, false},
        {"far to the right", {30, 0, 10}, 1, false},
        {"to the right, its edge over the border", {12, 0, 10}, 2, true},
        {"just inside the right border", {9.9f, 0, 10}, 0, true},
        {"below", {0, -30, 10}, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.MayContain(c.center, c.radius), c.mayContain) << c.what;
}

TEST(Frustum, AnItemsSphereHoldsItsShapeUnderScaleAndRotation)
{
    Engine::RenderItem fence;
    // A 30 m long fence seen end on from its middle's side: its centre is far out, its end reaches in.
    fence.world = glm::translate(glm::mat4(1), Vec3(20, 0, 10)) *
                  glm::rotate(glm::mat4(1), glm::radians(90.0f), Vec3(0, 1, 0)) *
                  glm::scale(glm::mat4(1), Vec3(0.3f, 1, 30));
    // Half of the 30 m length; a smaller sphere would leave out the fence's ends.
    EXPECT_GE(Frustum::BoundingRadius(fence), 15);
    Engine::Scene scene;
    const Frustum view = Ahead(scene);
    // The rotation lays the length along world x, so the fence runs from x = 5 to 35 and crosses
    // the border at x = 10.
    EXPECT_TRUE(view.MayContain(fence));
    // Without the rotation the length runs along z. The centre is now (60 - 10) / sqrt(2), about
    // 35.4, outside the right plane, more than twice the half length.
    fence.world = glm::translate(glm::mat4(1), Vec3(60, 0, 10)) * glm::scale(glm::mat4(1), Vec3(0.3f, 1, 30));
    EXPECT_FALSE(view.MayContain(fence));
}
