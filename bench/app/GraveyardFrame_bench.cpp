#include "app/Game.h"
#include "app/HeadlessRun.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "support/AllocationCounter.h"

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

// The game's lines go nowhere: printing them is the console's cost, not the frame's.
class QuietSink final : public Engine::ILogSink {
public:
    void Write(Engine::ELogLevel, std::string_view, const Engine::Object*) override {}
};

double Quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5))];
}

// The graveyard level as the player gets it (a save on disk, the autopilot playing), after two minutes of
// warm-up: each iteration is one frame. A frame that builds nodes (a zombie or a bullet from its template, a
// dropped stack, a pool's first instance) allocates, and so does the next, where the new components start:
// those are counted apart. Every other frame must allocate nothing, items starting their flights included.
void GraveyardFrame(benchmark::State& state)
{
    QuietSink quiet;
    Engine::ILogSink* previous = Engine::Log::SetSink(&quiet);
    const fs::path folder = fs::temp_directory_path() / ("gravekeeper-bench-graveyard-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
        App::GameOptions options;
        options.headless = options.autoplay = options.quiet = true;
        options.savePath = (folder / "save.db").string();
        App::Game game(options);
        std::string error;
        if (!game.Start(error) || !App::EnableAutopilot(game)) {
            state.SkipWithError(error.empty() ? "the level has no autopilot" : error.c_str());
            Engine::Log::SetSink(previous);
            return;
        }
        for (int frame = 0; frame < kWarmupFrames; ++frame)
            game.Step(kFrame);

        Engine::Scene& scene = game.GetScene();
        std::vector<double> micros;
        micros.reserve(kMeasuredFrames);
        std::uint64_t steadyAllocations = 0, buildingAllocations = 0, steadyFrames = 0, framesAllocating = 0;
        std::uint64_t nodesBefore = scene.NodesCreated();
        bool builtLastFrame = false;
        for (auto _ : state) {
            const std::uint64_t before = Bench::Allocations();
            const auto start = std::chrono::steady_clock::now();
            game.Step(kFrame);
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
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
        state.counters["median_us"] = Quantile(micros, 0.5);
        state.counters["p99_us"] = Quantile(micros, 0.99);
        state.counters["max_us"] = Quantile(micros, 1.0);
    }
    fs::remove_all(folder);
    Engine::Log::SetSink(previous);
}
BENCHMARK(GraveyardFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

} // namespace
