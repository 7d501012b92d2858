/*
 * Measures what routines cost a scene: resuming a thousand that wait one frame at a time, and
 * starting a short one and stepping the scene twice. Both benchmarks go through the same work once
 * or more before reading the allocation count, so that the figures describe repeated frames and
 * not the first ones.
 */
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/time/Routine.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

struct Waiter final : Engine::Component {
    long resumes = 0;
    Engine::Routine Loop()
    {
        // Never returns, so the routines started before the measurement keep waiting for one frame
        // after another.
        for (;;) {
            ++resumes;
            co_await Engine::NextFrame{};
        }
    }
};

// A thousand routines each waiting one frame: one scene frame resumes all of them.
void RoutineResumeThousandPerFrame(benchmark::State& state)
{
    Engine::Scene scene;
    Engine::Node& node = scene.CreateNode("waiters");
    auto& waiter = node.AddComponent<Waiter>();
    for (int i = 0; i < 1000; ++i)
        waiter.StartRoutine(waiter.Loop());
    scene.Step(0.016f);

    std::uint64_t before = Bench::Allocations();
    for (auto _ : state)
        scene.Step(0.016f);
    state.counters["allocs/frame"] =
        static_cast<double>(Bench::Allocations() - before) / static_cast<double>(state.iterations());
    // Written down from the number of routines started above, not taken from the resumes field, so
    // the two numbers must change together.
    state.counters["resumes/frame"] = 1000;
}
BENCHMARK(RoutineResumeThousandPerFrame)->Unit(benchmark::kMicrosecond);

struct Starter final : Engine::Component {
    Engine::Routine Short()
    {
        co_await Engine::NextFrame{};
    }
};

// Starting and ending routines reuses coroutine frames.
void RoutineStartAndFinish(benchmark::State& state)
{
    Engine::Scene scene;
    auto& starter = scene.CreateNode("starter").AddComponent<Starter>();
    // The same start and two steps as in the measured loop.
    for (int i = 0; i < 4; ++i) {
        starter.StartRoutine(starter.Short());
        scene.Step(0.016f);
        scene.Step(0.016f);
    }
    std::uint64_t before = Bench::Allocations();
    for (auto _ : state) {
        starter.StartRoutine(starter.Short());
        scene.Step(0.016f);
        scene.Step(0.016f);
    }
    state.counters["allocs/routine"] =
        static_cast<double>(Bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(RoutineStartAndFinish);

} // namespace
