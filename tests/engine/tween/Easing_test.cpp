/*
 * Checks the easing curves at both ends, at the midpoint and for overshoot, then the default ease
 * and the conversion from names.
 */
#include "engine/tween/Easing.h"

#include <gtest/gtest.h>

#include <algorithm>

using Engine::EEase;

namespace {

struct EaseCase {
    EEase ease;
    float atHalf;
    bool overshootsEnd;   // goes above 1 before the end
    bool pullsBackFirst;  // goes below 0 after the start
};

} // namespace

TEST(Easing, EveryEaseStartsAtZeroEndsAtOneAndHasItsShape)
{
    // The two Back curves mirror each other: 1 - (-0.0876975) = 1.0876975. OutQuad at one half
    // gives 1 - 0.5 * 0.5 = 0.75.
    const EaseCase cases[] = {
        {EEase::Linear, 0.5f, false, false},
        {EEase::OutQuad, 0.75f, false, false},
        {EEase::OutBack, 1.0876975f, true, false},
        {EEase::InBack, -0.0876975f, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::EnumName(c.ease));
        EXPECT_FLOAT_EQ(Engine::Ease(c.ease, 0), 0);
        EXPECT_FLOAT_EQ(Engine::Ease(c.ease, 1), 1);
        EXPECT_NEAR(Engine::Ease(c.ease, 0.5f), c.atHalf, 1e-5);
        // Both extremes start at 0, and only the inner points 0.01 to 0.99 are sampled, so
        // rounding at the ends can't pass for an overshoot.
        float highest = 0, lowest = 0;
        for (int i = 1; i < 100; ++i) {
            highest = std::max(highest, Engine::Ease(c.ease, i / 100.0f));
            lowest = std::min(lowest, Engine::Ease(c.ease, i / 100.0f));
        }
        EXPECT_EQ(highest > 1, c.overshootsEnd);
        EXPECT_EQ(lowest < 0, c.pullsBackFirst);
    }
}

TEST(Easing, DefaultIsOutQuadAndNamesRoundTrip)
{
    EXPECT_EQ(Engine::kDefaultEase, EEase::OutQuad);
    EXPECT_EQ(Engine::ParseEnum<EEase>("OutBack"), EEase::OutBack);
    // Parsing is case-sensitive, and an unknown name gives an empty optional.
    EXPECT_EQ(Engine::ParseEnum<EEase>("outBack"), std::nullopt);
}
