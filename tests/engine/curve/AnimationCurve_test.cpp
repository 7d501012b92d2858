/*
 * Checks a keyframe curve that interpolates between keys sorted by time and holds its end values
 * outside them.
 */
#include "engine/curve/AnimationCurve.h"

#include <gtest/gtest.h>

using Engine::AnimationCurve;

TEST(AnimationCurve, EvaluatesAtBetweenAndOutsideItsKeys)
{
    // An arc: 0 at both ends, 1 in the middle with flat tangents there.
    const AnimationCurve arc({{0, 0, 4, 4}, {0.5f, 1, 0, 0}, {1, 0, -4, -4}});
    // The slope is (20 - 10) / (3 - 1) = 5, so time 1.5 gives 10 + 0.5 * 5 = 12.5.
    const AnimationCurve line = AnimationCurve::Linear(1, 10, 3, 20);
    struct Case {
        const AnimationCurve* curve;
        float time;
        float expected;
    };
    const Case cases[] = {
        {&arc, 0, 0},      {&arc, 0.5f, 1},      {&arc, 1, 0},       // at keys
        {&arc, 0.25f, 0.75f},                                         // Hermite: 0.5*0 + 0.125*0.5*4 + 0.5*1
        {&arc, 0.75f, 0.75f},                                         // symmetric
        {&arc, -2, 0},     {&arc, 1.25f, 0},                          // clamped outside
        {&line, 2, 15},    {&line, 1.5f, 12.5f}, {&line, 0, 10},  {&line, 9, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(c.curve->Evaluate(c.time), c.expected, 1e-5);
    }
}

TEST(AnimationCurve, KeysGivenOutOfOrderAreSortedByTime)
{
    AnimationCurve curve({{1, 5, 0, 0}, {0, 1, 0, 0}});
    // Has to land between the two keys by time, not at the end of the list.
    curve.AddKey({0.5f, 9, 0, 0});
    ASSERT_EQ(curve.Keys().size(), 3u);
    EXPECT_EQ(curve.Keys()[0].time, 0);
    EXPECT_EQ(curve.Keys()[1].time, 0.5f);
    EXPECT_EQ(curve.Evaluate(0.5f), 9);
    // The earliest key was given second; its value 1 holds before time 0.
    EXPECT_EQ(curve.Evaluate(-1), 1);
}

TEST(AnimationCurve, EmptyReadsZeroAndOneKeyIsConstant)
{
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0);
    const AnimationCurve single({{2, 7, 1, 1}});
    // A lone key's tangents are ignored: a slope of 1 would give 5 here.
    EXPECT_EQ(single.Evaluate(0), 7);
    EXPECT_EQ(single.Evaluate(5), 7);
    // A zero-length linear curve has no slope to divide by.
    EXPECT_EQ(AnimationCurve::Linear(1, 3, 1, 3).Evaluate(1), 3);
}
