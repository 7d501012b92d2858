#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

struct Delayer final : Engine::Component {
    long calls = 0;
    void Attack() { ++calls; }
    void StopShooting() { ++calls; }
    void Death() { ++calls; }
    void Schedule()
    {
        static constinit Engine::OperationRef<Delayer> death{"Death"};
        CallLater(death, 0);
    }
};

// A frame of delayed calls, each scheduled and then run: what a crowd of dying zombies asks. The frame without
// calls gives what the frame itself costs, to take from the others.
void SceneDelayedCall(benchmark::State& state)
{
    const auto calls = static_cast<int>(state.range(0));
    Engine::ComponentRegistry::Instance()
        .Register<Delayer>()
        .Operation("Attack", &Delayer::Attack)
        .Operation("StopShooting", &Delayer::StopShooting)
        .Operation("Death", &Delayer::Death);
    Engine::Scene scene;
    auto& delayer = scene.CreateNode("Zombie").AddComponent<Delayer>();
    for (int i = 0; i < calls; ++i)
        delayer.Schedule();
    scene.Step(0.016f);
    scene.Step(0.016f);

    const std::uint64_t before = Bench::Allocations();
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i)
            delayer.Schedule();
        scene.Step(0.016f);
    }
    benchmark::DoNotOptimize(delayer.calls);
    state.SetItemsProcessed(state.iterations() * calls);
    state.counters["allocs/frame"] =
        static_cast<double>(Bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(SceneDelayedCall)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
