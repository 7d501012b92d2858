#include "engine/animation/Animator.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

// A zombie's node has a handful of behaviours, each with a few operations; one of them receives the event.
template <int N>
struct Behaviour final : Engine::Component {
    long calls = 0;
    void Attack() { ++calls; }
    void Hit() { ++calls; }
    void Footstep() { ++calls; }
};

template <int N>
void RegisterBehaviour(bool receives)
{
    auto builder = Engine::ComponentRegistry::Instance().Register<Behaviour<N>>();
    builder.Operation("Attack", &Behaviour<N>::Attack).Operation("Hit", &Behaviour<N>::Hit);
    if (receives)
        builder.Operation("Footstep", &Behaviour<N>::Footstep);
}

// One event per call: a looping state of one event advanced by its length passes the event once.
void AnimatorFireEvent(benchmark::State& state)
{
    RegisterBehaviour<0>(false);
    RegisterBehaviour<1>(false);
    RegisterBehaviour<2>(false);
    RegisterBehaviour<3>(true);
    Engine::Scene scene;
    Engine::Node& node = scene.CreateNode("Zombie");
    auto& animator = node.AddComponent<Engine::Animator>();
    node.AddComponent<Behaviour<0>>();
    node.AddComponent<Behaviour<1>>();
    node.AddComponent<Behaviour<2>>();
    auto& receiver = node.AddComponent<Behaviour<3>>();
    animator.AddState({"walk", 1.0f, true, {{0.5f, "Footstep", {}}}, ""});
    animator.Advance(1.0f);

    const std::uint64_t before = Bench::Allocations();
    for (auto _ : state)
        animator.Advance(1.0f);
    benchmark::DoNotOptimize(receiver.calls);
    state.counters["allocs/event"] =
        static_cast<double>(Bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(AnimatorFireEvent);

} // namespace
