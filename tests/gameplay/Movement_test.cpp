#include "gameplay/Movement.h"

#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace MovementTests {

using Engine::Vec2;
using Engine::Vec3;

struct FakeJoystick : Engine::Component, Engine::IJoystick {
    Vec2 direction{0};
    Vec2 Direction() const override { return direction; }
};

class MovementTest : public ::testing::Test {
protected:
    MovementTest()
    {
        scene.SetRethrowExceptions(true);
        body.SetPosition({1, 2, 3});
        movement = &scene.CreateNode("Player").AddComponentWith<Gameplay::Movement>([&](Gameplay::Movement& m) {
            m._joystick = joystick;
            m._body = body;
        });
    }

    void Step() { scene.Step(scene.FixedDeltaTime()); } // one physics step of 0.02 s

    Engine::Scene scene;
    Engine::Node& body = scene.CreateNode("Body");
    FakeJoystick& joystick = scene.CreateNode("Joystick").AddComponent<FakeJoystick>();
    Gameplay::Movement* movement = nullptr;
};

struct WalkCase {
    Vec2 deflection;
    float distanceToStop;
    Vec3 expectedMove;
};

TEST_F(MovementTest, WalksAtFullSpeedPastTheDeadZoneWhateverTheDeflection)
{
    const WalkCase cases[] = {
        {{0.05f, 0}, 0.05f, {0, 0, 0}},             // exactly the stopping distance
        {{0, -0.05f}, 0.05f, {0, 0, 0}},
        {{0.0501f, 0}, 0.05f, {0.02f, 0, 0}},       // slightly longer: a whole step's travel
        {{3, 4}, 0.05f, {0.012f, 0, 0.016f}},       // a long deflection is no faster
        {{0, 0.01f}, 0.001f, {0, 0, 0.01f}},        // shorter than a step's travel: lands on the goal
    };
    for (const WalkCase& c : cases) {
        body.SetPosition({1, 2, 3});
        movement->_distanceToStop = c.distanceToStop;
        joystick.direction = c.deflection;
        Step();
        Vec3 moved = body.Position() - Vec3(1, 2, 3);
        EXPECT_NEAR(moved.x, c.expectedMove.x, 1e-6f) << c.deflection.x << "," << c.deflection.y;
        EXPECT_EQ(moved.y, 0);
        EXPECT_NEAR(moved.z, c.expectedMove.z, 1e-6f) << c.deflection.x << "," << c.deflection.y;
    }
}

TEST_F(MovementTest, TurnsEveryStepAndAtRestTurnsToTheIdentity)
{
    joystick.direction = {0.01f, 0}; // inside the dead zone: turns without moving
    Step();
    EXPECT_NEAR(body.Forward().x, 1, 1e-6f);
    EXPECT_EQ(body.Position(), Vec3(1, 2, 3));

    joystick.direction = {0, 0};
    Step();
    EXPECT_EQ(body.Rotation(), Engine::Math::Identity); // the look rotation of a zero direction
    EXPECT_EQ(body.Position(), Vec3(1, 2, 3));
}

} // namespace MovementTests
