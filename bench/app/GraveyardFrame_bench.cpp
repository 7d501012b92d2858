#include "app/FrameStats.h"
#include "app/Game.h"
#include "app/HeadlessRun.h"
#include "engine/scene/Node.h"
#include "support/AllocationCounter.h"
#include "support/QuietLog.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmupFrames = 7200;
constexpr int kMeasuredFrames = 3600;

// The graveyard level as the player gets it (a save on disk, the autopilot playing), after two minutes of
// warm-up: each iteration is one frame. A frame that builds nodes (a zombie or a bullet from its template, a
// dropped stack, a pool's first instance) allocates, and so does the next, where the new components start:
// those are counted apart. Every other frame must allocate nothing, items starting their flights included.
void GraveyardFrame(benchmark::State& state)
{
    Bench::QuietLog quiet;
    const fs::path folder = fs::temp_directory_path() / ("gravekeeper-bench-graveyard-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
        App::GameOptions options;
        options.headless = options.autoplay = options.quiet = true;
        options.savePath = (folder / "save.db").string();
        App::Game game(options);
        const Engine::Result<> started = game.Start();
        if (!started || !App::EnableAutopilot(game)) {
            state.SkipWithError(started ? "the level has no autopilot" : started.error.c_str());
            return;
        }
        for (int frame = 0; frame < kWarmupFrames; ++frame) {
            game.Step(kFrame);
            game.Commit();
        }

        Engine::Scene& scene = game.GetScene();
        App::FrameStats frameTimes(kMeasuredFrames);
        std::uint64_t steadyAllocations = 0, buildingAllocations = 0, steadyFrames = 0, framesAllocating = 0;
        std::uint64_t nodesBefore = scene.NodesCreated();
        bool builtLastFrame = false;
        for (auto _ : state) {
            const std::uint64_t before = Bench::Allocations();
            const auto start = std::chrono::steady_clock::now();
            game.Step(kFrame);
            frameTimes.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            game.Commit(); // counted with the frame's allocations, not its time
            const std::uint64_t allocations = Bench::Allocations() - before;
            const bool built = scene.NodesCreated() != nodesBefore;
            nodesBefore = scene.NodesCreated();
            if (built || builtLastFrame) {
                buildingAllocations += allocations;
            } else {
                ++steadyFrames;
                steadyAllocations += allocations;
                framesAllocating += allocations > 0;
            }
            builtLastFrame = built;
        }
        const double frames = static_cast<double>(state.iterations());
        state.counters["steady_frames"] = static_cast<double>(steadyFrames);
        state.counters["allocs/steady_frame"] =
            steadyFrames ? static_cast<double>(steadyAllocations) / static_cast<double>(steadyFrames) : 0.0;
        state.counters["steady_frames_allocating"] = static_cast<double>(framesAllocating);
        state.counters["allocs/building_frame"] =
            frames > static_cast<double>(steadyFrames)
                ? static_cast<double>(buildingAllocations) / (frames - static_cast<double>(steadyFrames))
                : 0.0;
        state.counters["median_us"] = frameTimes.Median() * 1000;
        state.counters["p99_us"] = frameTimes.P99() * 1000;
        state.counters["max_us"] = frameTimes.Max() * 1000;
    }
    fs::remove_all(folder);
}
BENCHMARK(GraveyardFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

} // namespace
