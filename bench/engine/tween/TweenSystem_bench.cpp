#include "engine/tween/TweenSystem.h"

#include "engine/scene/Scene.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kTweens = 100;

// One frame of the tween system with 100 scale tweens under way, as items growing and shrinking in flight.
void TweenSystemStepHundredScaleTweens(benchmark::State& state)
{
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    auto& tweens = scene.System<Engine::TweenSystem>();
    for (int i = 0; i < kTweens; ++i) {
        Engine::Node& node = scene.CreateNode("item" + std::to_string(i));
        // Long enough never to finish while measured.
        tweens.Play(Engine::Tween::Scale(node, Engine::Vec3(2), 1e9f, Engine::EEase::OutBack));
    }
    scene.Step(0.016f); // the frame that created them; they begin in the next
    tweens.AfterRoutines(0.016f);

    const std::uint64_t before = Bench::Allocations();
    for (auto _ : state)
        tweens.AfterRoutines(0.016f);
    if (tweens.PlayingCount() != kTweens)
        state.SkipWithError("a tween finished while measured");
    state.counters["allocs/frame"] =
        static_cast<double>(Bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(TweenSystemStepHundredScaleTweens)->Unit(benchmark::kMicrosecond);

} // namespace
