/*
 * Measures how the cost of the whole game grows with its content: frame times on levels of one and
 * two yards, then the time from constructing a game to the end of its first frame on a large save.
 * Both start-up benchmarks derive a one-yard level from the graveyard level, seed a save to match
 * it and commit it, then build a fresh game from the same options in each iteration. A setup step
 * that fails ends its benchmark with an error instead of a time.
 */
#include "app/FrameStats.h"
#include "app/Game.h"
#include "app/HeadlessRun.h"
#include "app/StressLevel.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/scene_data/SceneLoader.h"
#include "persistence/repositories/PlayerPrefsRepository.h"
#include "support/AllocationCounter.h"
#include "support/QuietLog.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every step advances the same simulated time, so frame counts convert directly: 600 steps are 10
// simulated seconds and 60 steps are one.
constexpr float kFrame = 1.0f / 60.0f;

// Owns a temporary folder for one benchmark's files. Declare it before the games and stores that
// use it: locals are destroyed in reverse order, so the folder is removed last, on early returns
// too.
struct ScopedFolder {
    explicit ScopedFolder(const std::string& name)
        : path(fs::temp_directory_path() / ("gravekeeper-bench-" + name + "-" + std::to_string(getpid())))
    {
        // The process id keeps parallel runs apart, but runs of one benchmark inside a process
        // share the name, as the three sizes of RestoreListedStacks do, so each must begin with an
        // empty folder.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScopedFolder() { fs::remove_all(path); }
    fs::path path;
};

// The stress level at range(0) yards, after a warm-up: each iteration is one frame. In the short pass of CI it
// runs one and two yards, which is enough to see the frame grow with the level and not faster.
void StressFrame(benchmark::State& state)
{
    Bench::QuietLog quiet;
    App::GameOptions options;
    options.headless = options.autoplay = options.quiet = true;
    options.stress = static_cast<int>(state.range(0));
    App::Game game(options);
    const Engine::Result<> started = game.Start();
    if (!started || !App::EnableAutopilot(game)) {
        state.SkipWithError(started ? "the stress level has no autopilot" : started.error.c_str());
        return;
    }
    for (int frame = 0; frame < 600; ++frame) {
        game.Step(kFrame);
        game.Commit();
    }
    App::FrameStats frames(600);
    for (auto _ : state) {
        // The median and p99 cover Step alone. Commit falls outside this pair of clock readings
        // but inside the iteration, so the time the benchmark library itself reports includes it.
        const auto start = std::chrono::steady_clock::now();
        game.Step(kFrame);
        frames.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        game.Commit();
    }
    state.counters["median_ms"] = frames.Median();
    state.counters["p99_ms"] = frames.P99();
    state.counters["items"] = static_cast<double>(App::StressLevel(App::StressSize{.yards = options.stress}).Items());
}
BENCHMARK(StressFrame)->Arg(1)->Arg(2)->Iterations(600)->Unit(benchmark::kMillisecond);

// A save holding 1,000 occupied saving slots and 100 dropped stacks: how long the game takes from opening it to
// the end of the first frame, where every slot and stack is restored. The level is one stress yard whose two
// racks have 500 slots each; a first game fills them and writes the save.
void StartUpWithABigSave(benchmark::State& state)
{
    Bench::QuietLog quiet;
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
        // This block ends before any game opens the save: the repository is destroyed first, then
        // the result holding the store it works on.
        auto graveyard = Engine::SceneLoader::ReadJson(App::Game::FindAssets("") / "levels/graveyard.json");
        if (!graveyard) {
            state.SkipWithError(graveyard.error.c_str());
            return;
        }
        // The stream is a temporary, so the level is flushed and closed at the end of this
        // statement, before a game reads it.
        std::ofstream(options.levelPath) << App::StressLevel(size).Yard(graveyard.value, 0).dump();
        auto opened = Engine::SqlitePreferenceStore::Open(options.savePath);
        if (!opened) {
            state.SkipWithError(opened.error.c_str());
            return;
        }
        Persistence::Repositories::PlayerPrefsRepository repository(*opened.store);
        App::StressLevel(size).SeedSave(repository);
        opened.store->Commit();
    }
    {
        // The filling game lives only in this block, so it is gone before the measured games open
        // the same save. Its 60 steps give the racks one simulated second to fill, with a commit
        // after each.
        App::Game filling(options);
        if (Engine::Result<> started = filling.Start(); !started) {
            state.SkipWithError(started.error.c_str());
            return;
        }
        for (int frame = 0; frame < 60; ++frame) {
            filling.Step(kFrame);
            filling.Commit();
        }
    }

    std::uint64_t restoredSlots = 0, restoredStacks = 0;
    App::FrameStats loadMillis, frameMillis;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        // The clock starts before the constructor, so building the game counts as loading along
        // with Start.
        const auto start = Clock::now();
        App::Game game(options);
        if (Engine::Result<> started = game.Start(); !started) {
            state.SkipWithError(started.error.c_str());
            break;
        }
        const auto loaded = Clock::now();
        game.Step(kFrame);
        const auto end = Clock::now();
        loadMillis.Add(std::chrono::duration<double, std::milli>(loaded - start).count());
        frameMillis.Add(std::chrono::duration<double, std::milli>(end - loaded).count());
        // The library wants seconds here, while the counters hold milliseconds: a 40 ms load and a
        // 10 ms first frame are passed as 0.05. The game is destroyed after this, so its teardown
        // is not timed.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        restoredSlots = game.Stats().restoredSlots;
        restoredStacks = game.Stats().restoredStacks;
    }
    state.counters["load_ms"] = loadMillis.Median();
    state.counters["first_frame_ms"] = frameMillis.Median();
    state.counters["restored_slots"] = static_cast<double>(restoredSlots);
    state.counters["restored_stacks"] = static_cast<double>(restoredStacks);
}
BENCHMARK(StartUpWithABigSave)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// A save listing N dropped stacks of a one-yard stress level, three corpses each: how long the game takes from
// opening it to the end of the first frame, where the manager restores every stack.
void RestoreListedStacks(benchmark::State& state)
{
    Bench::QuietLog quiet;
    ScopedFolder folder("listed-stacks");
    App::StressSize size;
    size.yards = 1;
    // One size shapes both the level and the seeded save. No filling game runs here, so the timed
    // game is the first to open the save as it was seeded.
    size.droppedStacks = static_cast<int>(state.range(0));
    App::GameOptions options;
    options.headless = options.quiet = true;
    options.savePath = (folder.path / "save.db").string();
    options.levelPath = (folder.path / "listed_stacks_level.json").string();
    {
        auto graveyard = Engine::SceneLoader::ReadJson(App::Game::FindAssets("") / "levels/graveyard.json");
        if (!graveyard) {
            state.SkipWithError(graveyard.error.c_str());
            return;
        }
        std::ofstream(options.levelPath) << App::StressLevel(size).Yard(graveyard.value, 0).dump();
        auto opened = Engine::SqlitePreferenceStore::Open(options.savePath);
        if (!opened) {
            state.SkipWithError(opened.error.c_str());
            return;
        }
        Persistence::Repositories::PlayerPrefsRepository repository(*opened.store);
        App::StressLevel(size).SeedSave(repository);
        opened.store->Commit();
    }
    // Both stay zero if the game fails to start; the division at the end then uses 1 in place of
    // the zero stack count.
    std::uint64_t restoredStacks = 0, allocations = 0;
    App::FrameStats loadMillis, frameMillis;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const std::uint64_t allocationsBefore = Bench::Allocations();
        const auto start = Clock::now();
        App::Game game(options);
        if (Engine::Result<> started = game.Start(); !started) {
            state.SkipWithError(started.error.c_str());
            break;
        }
        const auto loaded = Clock::now();
        game.Step(kFrame);
        const auto end = Clock::now();
        // Read before the samples are added, so storage the statistics may need is not charged to
        // the game.
        allocations = Bench::Allocations() - allocationsBefore;
        loadMillis.Add(std::chrono::duration<double, std::milli>(loaded - start).count());
        frameMillis.Add(std::chrono::duration<double, std::milli>(end - loaded).count());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        restoredStacks = game.Stats().restoredStacks;
    }
    state.counters["load_ms"] = loadMillis.Median();
    state.counters["first_frame_ms"] = frameMillis.Median();
    state.counters["restored_stacks"] = static_cast<double>(restoredStacks);
    // Deterministic, unlike the times on a shared machine: what a restored stack costs in allocations.
    state.counters["allocations_per_stack"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<std::uint64_t>(restoredStacks, 1));
}
// With one iteration per size, each median is that single sample. Allocations of the whole start
// are divided by the stacks, so a fixed 100,000 would add 100 per stack at 1,000 stacks but only 5
// at 20,000.
BENCHMARK(RestoreListedStacks)->Arg(1000)->Arg(4000)->Arg(20000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
