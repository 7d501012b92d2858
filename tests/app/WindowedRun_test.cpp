#include "app/WindowedRun.h"

#include "app/Game.h"
#include "app/HeadlessRun.h"
#include "gameplay/level/Shift.h"
#include "gameplay/level/ZombieSpawner.h"
#include "engine/scene/Node.h"
#include "model/item_carrying/ItemStack.h"
#include "support/TempFolder.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <set>
#include <vector>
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
    const Engine::Result<> started = game.Start();
    ASSERT_TRUE(started) << started.error;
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

namespace {

// A key held from one simulated frame to another, pressed and released through SDL's event queue.
struct Hold {
    SDL_Keycode key;
    std::int64_t from, to;
};

void PushKey(SDL_Keycode key, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

} // namespace

// A person's first corpses, played with the keyboard in a window: west and north to the west rack, where the
// corpses jump onto the column, then east, south and west into the first grave, which buries them.
TEST(WindowedRun, AScriptedPlayerWalksToARackPicksUpBuriesTheColumnAndScores)
{
    if (!App::DisplayAvailable())
        GTEST_SKIP() << "no display";
    TestSupport::TempFolder folder;
    App::GameOptions options;
    options.frames = 720;
    options.quiet = true;
    options.assetsPath = GK_ASSETS_DIR;
    options.savePath = folder.File().string();
    App::Game game(options);
    const Engine::Result<> started = game.Start();
    ASSERT_TRUE(started) << started.error;
    game.GetScene().Find("Woods")->GetComponent<Gameplay::ZombieSpawner>()->maxAlive = 0;

    // At 5 m/s in frames of 1/60 s: 96 frames walk 8 m.
    // Back east before turning south, so that the wagon trailing behind does not take the column over.
    const std::vector<Hold> script{
        {SDLK_a, 30, 126}, {SDLK_w, 126, 210}, {SDLK_d, 250, 298}, {SDLK_s, 298, 490}, {SDLK_a, 490, 514}};
    int mostCarried = 0;
    auto& carried = *game.GetScene().Find("Player")->GetComponent<Model::ItemCarrying::ItemStack>();
    testing::internal::CaptureStdout();
    const int exitCode = App::RunWindowed(game, options, [&](std::int64_t frame) {
        for (const Hold& hold : script) {
            if (frame == hold.from)
                PushKey(hold.key, true);
            if (frame == hold.to)
                PushKey(hold.key, false);
        }
        mostCarried = std::max(mostCarried, carried.ItemsInStack());
    });
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(exitCode, 0);
    if (out.rfind("Gravekeeper headless run", 0) == 0)
        GTEST_SKIP() << "no OpenGL 3.3 window here; the run fell back to headless";
    EXPECT_EQ(mostCarried, 6) << out;
    EXPECT_EQ(carried.ItemsInStack(), 0) << out;
    ASSERT_NE(game.GetShift(), nullptr);
    EXPECT_EQ(game.GetShift()->Score(), 60) << out;
    EXPECT_THAT(out, HasSubstr("  score             60 (best 0)\n"));
}

// A shift of one second on a copy of the level: the run stops at its end, and R on the end screen gives a fresh
// level on which the next shift goes on.
TEST(WindowedRun, ARunStopsAtItsEndUntilRestartGivesAFreshShift)
{
    if (!App::DisplayAvailable())
        GTEST_SKIP() << "no display";
    TestSupport::TempFolder folder;
    nlohmann::json level;
    {
        std::ifstream in(std::filesystem::path(GK_ASSETS_DIR) / "levels/graveyard.json");
        in >> level;
    }
    for (auto& node : level["nodes"])
        if (node["name"] == "Shift")
            node["components"][0]["fields"]["lengthSeconds"] = 1.0;
    const auto levelPath = folder.File("short.json");
    std::ofstream(levelPath) << level.dump();

    App::GameOptions options;
    options.frames = 100;
    options.quiet = true;
    options.assetsPath = GK_ASSETS_DIR;
    options.levelPath = levelPath.string();
    options.savePath = folder.File().string();
    App::Game game(options);
    const Engine::Result<> started = game.Start();
    ASSERT_TRUE(started) << started.error;

    std::int64_t stoppedAt = -1;
    int framesStopped = 0;
    testing::internal::CaptureStdout();
    const int exitCode = App::RunWindowed(game, options, [&](std::int64_t frame) {
        const Gameplay::Shift* shift = game.GetShift();
        if (!shift || !shift->Ended() || game.Stats().restarts > 0)
            return;
        if (stoppedAt < 0)
            stoppedAt = frame;
        EXPECT_EQ(frame, stoppedAt) << "the world went on after the end";
        if (++framesStopped == 10) {
            PushKey(SDLK_r, true);
            PushKey(SDLK_r, false);
        }
    });
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(exitCode, 0);
    if (out.rfind("Gravekeeper headless run", 0) == 0)
        GTEST_SKIP() << "no OpenGL 3.3 window here; the run fell back to headless";
    EXPECT_NEAR(stoppedAt, 60, 1); // sixty frames of 1/60 s add up to a hair under a second
    EXPECT_EQ(framesStopped, 10);
    EXPECT_EQ(game.Stats().restarts, 1u);
    ASSERT_NE(game.GetShift(), nullptr);
    EXPECT_EQ(game.GetShift()->Outcome(), Gameplay::EShiftOutcome::Playing);
    EXPECT_GT(game.GetShift()->Elapsed(), 0.4f);
    EXPECT_THAT(out, HasSubstr("  outcome           still on at 0:00 of 0:01\n"));
}
