#include "app/WindowedRun.h"

#include "app/Game.h"
#include "app/HeadlessRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <stb_image.h>

#include <set>
#include <string>

using testing::HasSubstr;
using testing::StartsWith;

// Needs a display (a desktop, or a virtual one such as Xvfb); tools/smoke.sh runs the same under Xvfb in CI.
TEST(WindowedRun, BoundedRunSimulatesItsFramesWritesTheScreenshotAndSummary)
{
    if (!App::DisplayAvailable())
        GTEST_SKIP() << "no display";
    TestSupport::TempFolder folder;
    App::GameOptions options;
    options.autoplay = true;
    options.frames = 90;
    options.quiet = true;
    options.assetsPath = GK_ASSETS_DIR;
    options.savePath = folder.File().string();
    options.screenshotPath = folder.File("shot.png").string();
    App::Game game(options);
    std::string error;
    ASSERT_TRUE(game.Start(error)) << error;
    ASSERT_TRUE(App::EnableAutopilot(game));

    testing::internal::CaptureStdout();
    const int exitCode = App::RunWindowed(game, options);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(exitCode, 0);
    if (out.rfind("Gravekeeper headless run", 0) == 0)
        GTEST_SKIP() << "no OpenGL 3.3 window here; the run fell back to headless";
    // Once a frame, whatever the machine's speed, so that the run matches the headless one frame for frame.
    EXPECT_THAT(out, StartsWith("Gravekeeper windowed run: 90 frames (1.5 s simulated) in "));
    EXPECT_THAT(out, HasSubstr("(90 frames drawn)\n"));
    EXPECT_EQ(game.GetScene().FrameCount(), 90);

    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(options.screenshotPath.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "no screenshot";
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    std::set<int> colours;
    for (int i = 0; i < width * height; i += 7)
        colours.insert(pixels[i * 3] << 16 | pixels[i * 3 + 1] << 8 | pixels[i * 3 + 2]);
    stbi_image_free(pixels);
    EXPECT_GT(colours.size(), 200u) << "the screenshot looks blank";
}
