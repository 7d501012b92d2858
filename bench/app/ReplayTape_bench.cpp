#include "app/FrameStats.h"
#include "app/Game.h"
#include "app/HeadlessRun.h"
#include "app/ReplayTape.h"
#include "engine/scene/Scene.h"
#include "support/AllocationCounter.h"
#include "support/QuietLog.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmupFrames = 7200;
constexpr int kMeasuredFrames = 3600;

std::unique_ptr<App::Game> StartGraveyard(const fs::path& save, const std::string& record, std::string& error)
{
    App::GameOptions options;
    options.headless = options.autoplay = options.quiet = true;
    options.savePath = save.string();
    options.recordPath = record;
    auto game = std::make_unique<App::Game>(options);
    if (Engine::Result<> started = game->Start(); !started) {
        error = started.error;
        return nullptr;
    }
    if (!App::EnableAutopilot(*game))
        return nullptr;
    std::ostringstream ignored;
    if (!record.empty() && App::AttachTape(*game, options, std::nullopt, false, ignored, ignored))
        return nullptr;
    return game;
}

// The graveyard level with the autopilot playing, twice side by side: one game records (into /dev/null through
// the file's buffer, and into the ring, with a world checksum every second), the other does not. Each iteration
// steps both by one frame; the recording one also gets a stick that moves every frame, a finger's worst case,
// one line per frame. Both commit their save after each frame, outside the
// timing. Frames that build nodes allocate in both games and are counted apart, as in
// GraveyardFrame; a recording frame must allocate nothing else.
void ReplayTapeRecordingFrame(benchmark::State& state)
{
    Bench::QuietLog quiet;
    const fs::path folder = fs::temp_directory_path() / ("gravekeeper-bench-replay-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
        std::string error;
        auto plain = StartGraveyard(folder / "plain.db", "", error);
        auto recorded = StartGraveyard(folder / "recorded.db", "/dev/null", error);
        if (!plain || !recorded) {
            state.SkipWithError(error.empty() ? "the level has no autopilot" : error.c_str());
            return;
        }
        for (int frame = 0; frame < kWarmupFrames; ++frame)
            for (App::Game* game : {plain.get(), recorded.get()}) {
                game->Step(kFrame);
                game->Commit();
            }
        App::FrameStats plainTimes(kMeasuredFrames), recordedTimes(kMeasuredFrames);
        Engine::Scene& scene = recorded->GetScene();
        std::uint64_t nodesBefore = scene.NodesCreated(), steadyAllocations = 0, steadyFrames = 0;
        bool builtLastFrame = false;
        float angle = 0;
        bool plainFirst = true;
        auto stepPlain = [&] {
            const auto start = std::chrono::steady_clock::now();
            plain->Step(kFrame);
            plainTimes.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            plain->Commit();
        };
        for (auto _ : state) {
            // Taking turns at going first, so that neither game always finds the caches warmed by the other.
            if (plainFirst)
                stepPlain();
            const std::uint64_t before = Bench::Allocations();
            const auto start = std::chrono::steady_clock::now();
            angle += 0.01f;
            recorded->Tape()->Stick({std::cos(angle), std::sin(angle)});
            recorded->Step(kFrame);
            recordedTimes.Add(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            const std::uint64_t allocations = Bench::Allocations() - before;
            recorded->Commit();
            if (!plainFirst)
                stepPlain();
            plainFirst = !plainFirst;
            const bool built = scene.NodesCreated() != nodesBefore;
            nodesBefore = scene.NodesCreated();
            if (!built && !builtLastFrame) {
                ++steadyFrames;
                steadyAllocations += allocations;
            }
            builtLastFrame = built;
        }
        state.counters["plain_median_us"] = plainTimes.Median() * 1000;
        state.counters["recording_median_us"] = recordedTimes.Median() * 1000;
        state.counters["plain_p99_us"] = plainTimes.P99() * 1000;
        state.counters["recording_p99_us"] = recordedTimes.P99() * 1000;
        state.counters["steady_frames"] = static_cast<double>(steadyFrames);
        state.counters["allocs/steady_recording_frame"] =
            steadyFrames ? static_cast<double>(steadyAllocations) / static_cast<double>(steadyFrames) : 0.0;
    }
    fs::remove_all(folder);
}
BENCHMARK(ReplayTapeRecordingFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

} // namespace
