/*
 * Checks the text printed at the end of a run, in two ways. First a real game plays 60 frames
 * headless, and only the parts that do not depend on the machine's speed are compared. Then
 * PrintSummary gets made-up frame times for a windowed run, so the figures can be compared
 * exactly.
 */
#include "app/HeadlessRun.h"

#include "app/Game.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sstream>
#include <string>

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

// A fixed seed and a save inside the test's own folder keep earlier runs from influencing this
// one.
App::GameOptions Options(const TestSupport::TempFolder& folder)
{
    App::GameOptions options;
    options.headless = true;
    options.autoplay = true;
    options.frames = 60;
    options.seed = 7;
    options.assetsPath = GK_ASSETS_DIR;
    options.savePath = folder.File().string();
    return options;
}

} // namespace

TEST(RunSummary, SummaryNamesTheRunAndGivesRenderTimesOnlyWhenMeasured)
{
    TestSupport::TempFolder folder;
    const App::GameOptions options = Options(folder);
    App::Game game(options);
    const Engine::Result<> started = game.Start();
    ASSERT_TRUE(started) << started.error;
    ASSERT_TRUE(App::EnableAutopilot(game));

    std::ostringstream out, progress;
    ASSERT_EQ(App::RunHeadless(game, options, out, progress), 0);
    // 60 frames at 60 a second make 1.0 s. The match stops at "in" because the real time that
    // follows varies.
    EXPECT_THAT(out.str(), StartsWith("Gravekeeper headless run: 60 frames (1.0 s simulated) in "));
    EXPECT_THAT(out.str(), HasSubstr(", seed 7\n"));
    EXPECT_THAT(out.str(), HasSubstr("  simulation frame time: median "));
    EXPECT_THAT(out.str(), HasSubstr("  work per frame: "));
    EXPECT_THAT(out.str(), Not(HasSubstr("render frame time")));
    EXPECT_EQ(progress.str(), ""); // short runs show no progress

    App::FrameStats simulation, render;
    // Of 1, 2 and 9 the middle value 2 is the median, and with so few samples the 99th percentile
    // is the largest, 9.
    for (double ms : {1.0, 2.0, 9.0})
        render.Add(ms);
    // A single sample is its own median, percentile and maximum.
    simulation.Add(0.5);
    std::ostringstream windowed;
    // 3 frames at 60 a second are 0.05 s, printed with one decimal as 0.1. The last two values are
    // left empty, and the summary then has no line for work per frame.
    App::PrintSummary(windowed, game, options, {"windowed", 3, 0.25, &simulation, &render, nullptr, std::nullopt});
    EXPECT_THAT(windowed.str(), StartsWith("Gravekeeper windowed run: 3 frames (0.1 s simulated) in 0.25 s, seed 7\n"));
    EXPECT_THAT(windowed.str(),
                HasSubstr("  simulation frame time: median 0.5000 ms, 99th percentile 0.5000 ms, max 0.5000 ms\n"));
    EXPECT_THAT(windowed.str(),
                HasSubstr("  render frame time: median 2.0000 ms, 99th percentile 9.0000 ms, max 9.0000 ms "
                          "(3 frames drawn)\n"));
    EXPECT_THAT(windowed.str(), Not(HasSubstr("work per frame")));
}
