/*
 * Measures one pair of accepting an item into a slot and freeing it again, in time and in
 * allocations. The scene is stepped once after setup and one pair runs unmeasured, so that the
 * count covers repeated pairs only.
 */
#include "model/item_carrying/CarryableItemSlot.h"

#include "engine/scene/Scene.h"
#include "model/item_carrying/CarryableItem.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

using Model::ItemCarrying::CarryableItem;
using Model::ItemCarrying::CarryableItemSlot;
using Model::ItemCarrying::ECarryable;

// One item accepted into a slot and freed again: what every move between places costs at each end.
void CarryableItemSlotAcceptAndFree(benchmark::State& state)
{
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    // Pointers, because the components are made inside the setup block and used after it has
    // closed.
    CarryableItemSlot* slot = nullptr;
    CarryableItem* item = nullptr;
    {
        auto setup = scene.BeginSetup();
        slot = &scene.CreateNode("slot").AddComponent<CarryableItemSlot>();
        slot->targetItemTypes = {ECarryable::Corpse};
        item = &scene.CreateNode("item").AddComponent<CarryableItem>();
    }
    scene.Step(scene.FixedDeltaTime());
    slot->AcceptItem(*item);
    slot->FreeItem(*item);

    const std::uint64_t before = Bench::Allocations();
    for (auto _ : state) {
        // Each pair frees what it accepted, so every iteration starts with the same item out of
        // the slot.
        slot->AcceptItem(*item);
        slot->FreeItem(*item);
    }
    state.counters["allocs/pair"] =
        static_cast<double>(Bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(CarryableItemSlotAcceptAndFree);

} // namespace
