#include "model/observable/ObservableProperty.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

struct Listener {
    std::int64_t total = 0;
    void Changed(int value) { total += value; }
};

// The write a view model does for every change it publishes: store, then tell the one bound view.
void ObservablePropertyIntWriteOneSubscriber(benchmark::State& state)
{
    Model::Observable::ObservableProperty<int> property(0);
    Listener listener;
    property.OnValueChanged().Add<&Listener::Changed>(&listener);
    int value = 0;
    property.SetValue(value++); // any first-use work happens before counting

    const std::uint64_t before = Bench::Allocations();
    for (auto _ : state) {
        property.SetValue(value++);
        benchmark::DoNotOptimize(listener.total);
    }
    state.counters["allocs/write"] =
        static_cast<double>(Bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(ObservablePropertyIntWriteOneSubscriber);

} // namespace
