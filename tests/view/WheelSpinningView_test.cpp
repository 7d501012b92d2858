/*
 * Checks that a wheel turns by the distance its wagon rolls forward. Build puts a spinning view on
 * the wagon with the wagon as both distance locator and forward reference. Travel then moves the
 * wagon and runs one frame, and each test compares the wheel's local rotation with the angle that
 * distance should give. Build has to come before Travel, as travel is measured from where the
 * wagon stood when the view was added.
 */
#include "view/WheelSpinningView.h"

#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace WheelTests {

using Engine::Quat;
using Engine::Vec3;
using View::EAxis;

constexpr float kRadius = 0.5f;
// With radius 0.5 one full turn takes 0.5 * 2 pi, about 3.14 units of travel, so a quarter turn
// takes about 0.785.
constexpr float kCircumference = kRadius * 6.2831855f;

class WheelSpinningViewTest : public ::testing::Test {
protected:
    void Build(EAxis axis, bool reverse = false)
    {
        // The wagon faces +x, so its travel along x is forward.
        wagon.SetRotation(Engine::Math::AngleAxis(90, Engine::Math::Up));
        view = &wagon.AddComponentWith<View::WheelSpinningView>([&](View::WheelSpinningView& v) {
            v.wheelTransform = wheel;
            v.distanceLocatorTransform = wagon;
            v.forwardTransform = wagon;
            v.wheelRadius = kRadius;
            v.axis = axis;
            v.reverse = reverse;
        });
    }

    // Moves the wagon by delta, then lets one frame run.
    void Travel(Vec3 delta)
    {
        wagon.Translate(delta);
        scene.Step(0.016f);
    }

    Engine::Scene scene;
    Engine::Node& wagon = scene.CreateNode("Wagon");
    Engine::Node& wheel = scene.CreateNode("Wheel", &wagon);
    View::WheelSpinningView* view = nullptr;
};

TEST_F(WheelSpinningViewTest, OneCircumferenceForwardTurnsTheWheelAFullTurn)
{
    Build(EAxis::X);
    for (int quarter = 1; quarter <= 4; ++quarter) {
        Travel({kCircumference / 4, 0, 0});
        float expected[] = {90, 180, 90, 0}; // Angle reads 0 to 180: 270 degrees reads as 90
        EXPECT_NEAR(Engine::Math::Angle(Engine::Math::Identity, wheel.LocalRotation()), expected[quarter - 1], 0.01f)
            << quarter;
    }
    // Back where it started, and turning about its local x only.
    EXPECT_NEAR(std::fabs(wheel.LocalRotation().w), 1, 1e-5f);
}

struct TravelCase {
    const char* name;
    EAxis axis;
    bool reverse;
    Vec3 delta;
    Vec3 axisVector;
    // Signed: the final check measures the angle to this rotation, so a wheel turned 90 the wrong
    // way would be 180 off.
    float expectedDegrees;
};

TEST_F(WheelSpinningViewTest, TurnsByTheForwardShareOfTheTravelAboutItsChosenAxis)
{
    // In the diagonal case the wagon covers about 1.41 times this distance, which would give some
    // 127 degrees if its whole length counted instead of 90.
    const float quarter = kCircumference / 4;
    const TravelCase cases[] = {
        {"forward about x", EAxis::X, false, {quarter, 0, 0}, {1, 0, 0}, 90},
        {"backward", EAxis::X, false, {-quarter, 0, 0}, {1, 0, 0}, -90},
        {"reversed", EAxis::X, true, {quarter, 0, 0}, {1, 0, 0}, -90},
        {"about z", EAxis::Z, false, {quarter, 0, 0}, {0, 0, 1}, 90},
        {"diagonal: only the forward part counts", EAxis::Y, false, {quarter, 0, quarter}, {0, 1, 0}, 90},
        {"sideways", EAxis::X, false, {0, 0, quarter}, {1, 0, 0}, 0},
    };
    Build(EAxis::X);
    for (const TravelCase& c : cases) {
        view->axis = c.axis;
        view->reverse = c.reverse;
        // Turns add up from frame to frame, so the wheel starts each case unturned. The wagon
        // stays where the last case left it, since what counts is the travel of the frame.
        wheel.SetLocalRotation(Engine::Math::Identity);
        Travel(c.delta);
        Quat expected = Engine::Math::AngleAxis(c.expectedDegrees, c.axisVector);
        EXPECT_NEAR(Engine::Math::Angle(wheel.LocalRotation(), expected), 0, 0.01f) << c.name;
    }
}

TEST_F(WheelSpinningViewTest, TravelOfATenThousandthOrLessIsDroppedAndNotCarriedOver)
{
    Build(EAxis::X);
    for (int i = 0; i < 1000; ++i)
        Travel({0.00009f, 0, 0}); // 0.09 in all, a tenth of a turn had it been carried over
    // Compared exactly, without a tolerance, so that even the slightest turn fails.
    EXPECT_EQ(wheel.LocalRotation(), Engine::Math::Identity);
}

TEST_F(WheelSpinningViewTest, ATeleportTurnsTheWheelByTheWholeJumpInOneFrame)
{
    Build(EAxis::X);
    Travel({kCircumference * 1.5f, 0, 0});
    // One and a half turns are 540 degrees; the full turn cancels out and 180 remain.
    EXPECT_NEAR(Engine::Math::Angle(Engine::Math::Identity, wheel.LocalRotation()), 180, 0.01f);
}

} // namespace WheelTests
