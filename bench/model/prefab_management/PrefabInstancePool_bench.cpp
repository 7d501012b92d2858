#include "model/prefab_management/PrefabInstancePool.h"

#include "engine/scene/Scene.h"
#include "model/item_carrying/CarryableItem.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

// One item instance taken under a spawner and given back, over and over: the steady state of a level.
void PopPushPair(benchmark::State& state)
{
    Engine::Scene scene;
    Engine::Node& handle = scene.CreateNode("Pool");
    Engine::Node& spawner = scene.CreateNode("Spawner");
    spawner.SetLocalScale({2, 2, 2});
    auto corpse = Engine::ObjectTemplate::WithRoot("Corpse", [](Engine::Node& root) {
        root.AddComponent<Model::ItemCarrying::CarryableItem>();
        root.AddComponent<Model::Prefab_management::PrefabInstance>();
    });
    Model::Prefab_management::PrefabInstancePool pool(
        std::make_shared<Model::Prefab_management::PrefabInstanceStack>(), corpse, handle);
    // Warm up: the instance exists, and the stack and both parents' child lists have their room.
    pool.Pop(spawner).Push();
    scene.Step(scene.FixedDeltaTime());

    const std::uint64_t before = Bench::Allocations();
    for (auto _ : state) {
        Model::Prefab_management::PrefabInstance& instance = pool.Pop(spawner);
        benchmark::DoNotOptimize(&instance);
        instance.Push();
    }
    state.counters["allocs/pair"] =
        static_cast<double>(Bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(PopPushPair);

} // namespace
