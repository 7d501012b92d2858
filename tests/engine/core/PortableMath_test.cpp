#include "engine/core/PortableMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace Math = Engine::Math;

namespace {

constexpr double kPi = std::numbers::pi;

} // namespace

// The functions trade the C library's last bit for the same bits everywhere; they stay within a few units of
// the last place of a double across the ranges the game uses, including the quadrant edges of the reduction.
TEST(PortableMath, AgreesWithTheCLibraryToAFewUnitsInTheLastPlace)
{
    for (double x = -50; x <= 50; x += 0.0137) {
        ASSERT_NEAR(Math::Sin(x), std::sin(x), 4e-16) << x;
        ASSERT_NEAR(Math::Cos(x), std::cos(x), 4e-16) << x;
    }
    for (int k = -8; k <= 8; ++k) {
        const double edge = k * kPi / 4;
        EXPECT_NEAR(Math::Sin(edge), std::sin(edge), 4e-16) << k;
        EXPECT_NEAR(Math::Cos(edge), std::cos(edge), 4e-16) << k;
    }
    for (double y = -3; y <= 3; y += 0.071)
        for (double x = -3; x <= 3; x += 0.093)
            ASSERT_NEAR(Math::Atan2(y, x), std::atan2(y, x), 2e-15) << y << ", " << x;
    for (double x = -1; x <= 1; x += 0.0031) {
        ASSERT_NEAR(Math::Asin(x), std::asin(x), 2e-15) << x;
        ASSERT_NEAR(Math::Acos(x), std::acos(x), 2e-15) << x;
    }
}

TEST(PortableMath, EdgesGiveTheCLibrarysAnswers)
{
    struct Case {
        double y, x, expected;
    };
    const Case atan2Cases[] = {{0.0, 1.0, 0.0},    {0.0, -1.0, kPi},       {-0.0, -1.0, -kPi},
                               {1.0, 0.0, kPi / 2}, {-1.0, 0.0, -kPi / 2}, {0.0, 0.0, 0.0},
                               {0.0, -0.0, kPi},    {1.0, 1.0, kPi / 4},   {-1.0, -1.0, -3 * kPi / 4}};
    for (const Case& c : atan2Cases)
        EXPECT_NEAR(Math::Atan2(c.y, c.x), c.expected, 1e-15) << c.y << ", " << c.x;
    EXPECT_EQ(Math::Acos(1.0), 0.0);
    EXPECT_NEAR(Math::Acos(-1.0), kPi, 1e-15);
    EXPECT_NEAR(Math::Asin(1.0), kPi / 2, 1e-15);
    // Just outside [-1, 1] through rounding: clamped, not NaN.
    EXPECT_EQ(Math::Acos(1.0000001), 0.0);
    EXPECT_NEAR(Math::Asin(-1.0000001), -kPi / 2, 1e-15);
    EXPECT_TRUE(std::isnan(Math::Sin(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(Math::Atan2(std::nan(""), 1.0)));
    EXPECT_EQ(Math::Sin(0.0), 0.0);
    EXPECT_EQ(Math::Cos(0.0), 1.0);
}
