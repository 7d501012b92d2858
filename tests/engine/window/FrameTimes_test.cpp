/*
 * Checks that frame times are summed up as medians over a limited window of recent frames, with
 * simulation and render times kept apart.
 */
#include "engine/window/FrameTimes.h"

#include <gtest/gtest.h>

TEST(FrameTimes, MediansOfTheRecentFramesIgnoreSpikes)
{
    Engine::FrameTimes times;
    // With no frames yet, the median is 0.
    EXPECT_EQ(times.MedianSimulationMs(), 0);
    EXPECT_EQ(times.MedianRenderMs(), 0);

    times.Add(1, 10);
    times.Add(50, 2); // a hitch
    times.Add(2, 3);
    // Each column is sorted by itself: 1, 2, 50 gives 2, and 2, 3, 10 gives 3.
    EXPECT_EQ(times.MedianSimulationMs(), 2);
    EXPECT_EQ(times.MedianRenderMs(), 3);
    times.Add(3, 4);
    EXPECT_EQ(times.MedianSimulationMs(), 2.5); // an even count takes the middle two
    EXPECT_EQ(times.MedianRenderMs(), 3.5);
}

TEST(FrameTimes, OnlyTheLastFramesCount)
{
    Engine::FrameTimes times;
    for (std::size_t i = 0; i < Engine::FrameTimes::kFrames; ++i)
        times.Add(100, 100);
    // Half the window plus one is a majority, so the new values hold the middle for an odd or an
    // even size. In a window of four, three new frames give 1, 1, 1, 100 and a median of 1.
    for (std::size_t i = 0; i < Engine::FrameTimes::kFrames / 2 + 1; ++i)
        times.Add(1, 2);
    EXPECT_EQ(times.Count(), Engine::FrameTimes::kFrames);
    EXPECT_EQ(times.MedianSimulationMs(), 1);
    EXPECT_EQ(times.MedianRenderMs(), 2);
}
