#include "app/Game.h"
#include "app/HeadlessRun.h"
#include "app/StressLevel.h"
#include "engine/core/Log.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/scene_data/SceneLoader.h"
#include "persistence/repositories/PlayerPrefsRepository.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class QuietSink final : public Engine::ILogSink {
public:
    void Write(Engine::ELogLevel, std::string_view, const Engine::Object*) override {}
};

struct ScopedFolder {
    explicit ScopedFolder(const std::string& name)
        : path(fs::temp_directory_path() / ("gravekeeper-bench-" + name + "-" + std::to_string(getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScopedFolder() { fs::remove_all(path); }
    fs::path path;
};

double Quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5))];
}

// The stress level at range(0) yards, after a warm-up: each iteration is one frame. In the short pass of CI it
// runs one and two yards, which is enough to see the frame grow with the level and not faster.
void StressFrame(benchmark::State& state)
{
    QuietSink quiet;
    Engine::ILogSink* previous = Engine::Log::SetSink(&quiet);
    App::GameOptions options;
    options.headless = options.autoplay = options.quiet = true;
    options.stress = static_cast<int>(state.range(0));
    App::Game game(options);
    std::string error;
    if (!game.Start(error) || !App::EnableAutopilot(game)) {
        state.SkipWithError(error.empty() ? "the stress level has no autopilot" : error.c_str());
        Engine::Log::SetSink(previous);
        return;
    }
    for (int frame = 0; frame < 600; ++frame)
        game.Step(kFrame);
    std::vector<double> millis;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        game.Step(kFrame);
        millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_ms"] = Quantile(millis, 0.5);
    state.counters["p99_ms"] = Quantile(millis, 0.99);
    state.counters["items"] = static_cast<double>(App::StressLevel(App::StressSize{.yards = options.stress}).Items());
    Engine::Log::SetSink(previous);
}
BENCHMARK(StressFrame)->Arg(1)->Arg(2)->Iterations(600)->Unit(benchmark::kMillisecond);

// A save holding 1,000 occupied saving slots and 100 dropped stacks: how long the game takes from opening it to
// the end of the first frame, where every slot and stack is restored. The level is one stress yard whose two
// racks have 500 slots each; a first game fills them and writes the save.
void StartUpWithABigSave(benchmark::State& state)
{
    QuietSink quiet;
    Engine::ILogSink* previous = Engine::Log::SetSink(&quiet);
    ScopedFolder folder("start-up");
    App::StressSize size;
    size.yards = 1;
    size.rackSlots = 500;
    size.droppedStacks = 100;
    App::GameOptions options;
    options.headless = options.quiet = true;
    options.savePath = (folder.path / "save.db").string();
    options.levelPath = (folder.path / "big_save_level.json").string();
    {
        nlohmann::json graveyard;
        std::string error;
        if (!Engine::SceneLoader::ReadJson(App::Game::FindAssets("") / "levels/graveyard.json", graveyard, error)) {
            state.SkipWithError(error.c_str());
            Engine::Log::SetSink(previous);
            return;
        }
        std::ofstream(options.levelPath) << App::StressLevel(size).Yard(graveyard, 0).dump();
        auto opened = Engine::SqlitePreferenceStore::Open(options.savePath);
        if (!opened) {
            state.SkipWithError(opened.error.c_str());
            Engine::Log::SetSink(previous);
            return;
        }
        Persistence::Repositories::PlayerPrefsRepository repository(*opened.store);
        App::StressLevel(size).SeedSave(repository);
    }
    {
        App::Game filling(options);
        std::string error;
        if (!filling.Start(error)) {
            state.SkipWithError(error.c_str());
            Engine::Log::SetSink(previous);
            return;
        }
        for (int frame = 0; frame < 60; ++frame)
            filling.Step(kFrame);
    }

    std::uint64_t restoredSlots = 0, restoredStacks = 0;
    std::vector<double> loadMillis, frameMillis;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        App::Game game(options);
        std::string error;
        if (!game.Start(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        const auto loaded = Clock::now();
        game.Step(kFrame);
        const auto end = Clock::now();
        loadMillis.push_back(std::chrono::duration<double, std::milli>(loaded - start).count());
        frameMillis.push_back(std::chrono::duration<double, std::milli>(end - loaded).count());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        restoredSlots = game.Stats().restoredSlots;
        restoredStacks = game.Stats().restoredStacks;
    }
    state.counters["load_ms"] = Quantile(loadMillis, 0.5);
    state.counters["first_frame_ms"] = Quantile(frameMillis, 0.5);
    state.counters["restored_slots"] = static_cast<double>(restoredSlots);
    state.counters["restored_stacks"] = static_cast<double>(restoredStacks);
    Engine::Log::SetSink(previous);
}
BENCHMARK(StartUpWithABigSave)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
