/*
 * Measures raising an event to one, three or eight subscribers, and adding then removing one
 * subscriber. Each benchmark reads the allocation counter after its setup, so the first
 * subscriptions are left out of the reported average.
 */
#include "engine/core/Event.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

struct Counter {
    int total = 0;
    void Add(int value) { total += value; }
};

void EventRaise(benchmark::State& state)
{
    const int subscribers = static_cast<int>(state.range(0));
    // Sized once and not grown afterwards: the event is given pointers to these elements, which a
    // reallocation would leave dangling.
    std::vector<Counter> counters(subscribers);
    Engine::Event<int> event;
    for (auto& counter : counters)
        event.Add<&Counter::Add>(&counter);

    std::uint64_t before = Bench::Allocations();
    for (auto _ : state) {
        event.Raise(1);
        // Makes the compiler treat the totals as observed, so it cannot drop or merge the writes
        // of successive raises.
        benchmark::ClobberMemory();
    }
    state.counters["allocs/raise"] =
        static_cast<double>(Bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(EventRaise)->Arg(1)->Arg(3)->Arg(8);

void EventBindAndSubscribe(benchmark::State& state)
{
    Counter counter;
    Engine::Event<int> event;
    event.Add<&Counter::Add>(&counter); // the list exists; steady state reuses its storage
    std::uint64_t before = Bench::Allocations();
    for (auto _ : state) {
        event.Add<&Counter::Add>(&counter);
        event.Remove<&Counter::Add>(&counter);
    }
    state.counters["allocs/pair"] =
        static_cast<double>(Bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(EventBindAndSubscribe);

} // namespace
