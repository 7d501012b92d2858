/*
 * Checks that the camera keeps a fixed offset from its target in x and z and a fixed height, both
 * taken from two reference positions when it starts.
 */
#include "gameplay/CameraFollow.h"

#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace CameraTests {

using Engine::Vec3;

TEST(CameraFollow, KeepsTheReferenceOffsetAndHeightTakenOnceOnStart)
{
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    Engine::Node& target = scene.CreateNode("Target");
    target.SetPosition({100, 0, 100}); // where they stand does not matter
    Engine::Node& camera = scene.CreateNode("Camera");
    const Engine::Quat tilt = Engine::Math::Euler({50, 10, 0});
    camera.SetRotation(tilt);
    // The callback fills in the references before the component starts, which is when the offset
    // is computed: (1, 9, -5) - (1, 1, 1) = (0, 8, -6).
    auto& follow = camera.AddComponentWith<Gameplay::CameraFollow>([&](Gameplay::CameraFollow& c) {
        c.target = target;
        c.targetPos = {1, 1, 1};
        c.camPos = {1, 9, -5};
    });
    scene.Step(0.02f);
    EXPECT_EQ(follow.Offset(), Vec3(0, 8, -6));
    // x and z are the target's plus the offset, 100 + 0 and 100 - 6; y is camPos's own 9, not 0 +
    // 8.
    EXPECT_EQ(camera.Position(), Vec3(100, 9, 94));

    follow.camPos = {0, 0, 0}; // after start: no effect
    target.SetPosition({3, -4, 5}); // the target's height is ignored
    // Turning the target must not swing the offset round: z is still 5 - 6 = -1.
    target.SetRotation(Engine::Math::AngleAxis(90, Engine::Math::Up));
    scene.Step(0.02f);
    EXPECT_EQ(camera.Position(), Vec3(3, 9, -1));
    EXPECT_EQ(camera.Rotation(), tilt);
}

} // namespace CameraTests
