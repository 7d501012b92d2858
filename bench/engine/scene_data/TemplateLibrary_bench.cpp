#include "engine/scene_data/TemplateLibrary.h"

#include "app/Game.h"
#include "engine/scene/Scene.h"
#include "gameplay/GameComponents.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Building an instance of one of the game's templates, as a pool does for each new item or zombie: a level's
// start builds every item its save holds this way. Each iteration builds a batch of 100 under one node and then
// destroys them, outside the timing.
void TemplateInstantiate(benchmark::State& state, const std::string& path)
{
    Gameplay::RegisterGameComponents();
    Engine::TemplateLibrary library(App::Game::FindAssets(""));
    std::vector<std::string> errors;
    Engine::ObjectTemplate made = library.Get(path, errors);
    if (!made) {
        state.SkipWithError(errors.empty() ? "no template" : errors.front().c_str());
        return;
    }
    Engine::Scene scene;
    constexpr int kBatch = 100;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        Engine::Node& batch = scene.CreateNode("Batch");
        const std::uint64_t before = Bench::Allocations();
        {
            auto setup = scene.BeginSetup();
            for (int i = 0; i < kBatch; ++i)
                benchmark::DoNotOptimize(&made.Instantiate(scene, &batch));
        }
        allocations += Bench::Allocations() - before;
        state.PauseTiming();
        scene.DestroyImmediate(batch);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
    state.counters["allocs/instance"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * kBatch);
}
BENCHMARK_CAPTURE(TemplateInstantiate, corpse, std::string("templates/corpse.json"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TemplateInstantiate, zombie, std::string("templates/zombie.json"))->Unit(benchmark::kMillisecond);

} // namespace
