/*
 * Measures moving a column of items between carriers: grabbed from ground slots by one stack,
 * given to a second and given back. Setup builds two stacks and a row of ground slots, each with
 * one item, and a scene step must come before the first item is accepted. The timed round leaves
 * the items with the first stack, and putBack returns them to the ground, so the two must
 * alternate.
 */
#include "model/item_carrying/ItemStack.h"

#include "engine/scene/Scene.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Model::ItemCarrying::CarryableItem;
using Model::ItemCarrying::CarryableItemSlot;
using Model::ItemCarrying::ECarryable;
using Model::ItemCarrying::ItemStack;

// Sets the slots of each stack, the ground slots and the items alike, so a full column just fits a
// stack.
constexpr int kColumn = 20;

CarryableItemSlot& MakeSlot(Engine::Scene& scene, const std::string& name, Engine::Node* parent = nullptr)
{
    auto& slot = scene.CreateNode(name, parent).AddComponent<CarryableItemSlot>();
    slot.targetItemTypes = {ECarryable::Corpse};
    return slot;
}

ItemStack& MakeStack(Engine::Scene& scene, const std::string& name)
{
    Engine::Node& root = scene.CreateNode(name);
    auto& stack = root.AddComponent<ItemStack>();
    // The slots are nodes under the stack's own root, while the ground slots are made without a
    // parent.
    for (int i = 0; i < kColumn; ++i)
        stack.slots.emplace_back(&MakeSlot(scene, name + "/" + std::to_string(i), &root));
    return stack;
}

// A carrier picks up a column of 20 items lying in slots on the ground, hands it to another carrier and
// takes it back. Timed by hand: putting the items back on the ground between rounds is not measured.
void ItemStackGrabColumnAndHandOverBothWays(benchmark::State& state)
{
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    ItemStack* first = nullptr;
    ItemStack* second = nullptr;
    std::vector<CarryableItemSlot*> ground;
    std::vector<CarryableItem*> items;
    {
        auto setup = scene.BeginSetup();
        first = &MakeStack(scene, "first");
        second = &MakeStack(scene, "second");
        for (int i = 0; i < kColumn; ++i) {
            ground.push_back(&MakeSlot(scene, "ground/" + std::to_string(i)));
            items.push_back(&scene.CreateNode("item" + std::to_string(i)).AddComponent<CarryableItem>());
        }
    }
    scene.Step(scene.FixedDeltaTime()); // slots start, stacks initialise
    for (int i = 0; i < kColumn; ++i)
        ground[i]->AcceptItem(*items[i]);

    // Ends with the whole column in the first stack, which is where putBack takes it from.
    auto round = [&] {
        for (CarryableItem* item : items)
            first->GrabItem(*item);
        first->TryGiveAllItems(*second);
        second->TryGiveAllItems(*first);
    };
    auto putBack = [&] {
        for (CarryableItemSlot* slot : ground)
            first->GiveAllItems(*slot); // one item each: a slot holds one
    };
    // One unmeasured round, so that first-time allocations are not counted; putBack then restores
    // the start position.
    round();
    putBack();

    std::uint64_t allocations = 0;
    double seconds = 0;
    for (auto _ : state) {
        // The allocation count is read outside the two clock readings, so reading it is not timed.
        const std::uint64_t before = Bench::Allocations();
        const auto start = std::chrono::steady_clock::now();
        round();
        const auto end = std::chrono::steady_clock::now();
        allocations += Bench::Allocations() - before;
        const double elapsed = std::chrono::duration<double>(end - start).count();
        seconds += elapsed;
        // With manual time the benchmark uses this value alone, which leaves putBack out of the
        // result.
        state.SetIterationTime(elapsed);
        putBack();
    }
    if (second->HasItems() || ground.back()->Item() == nullptr)
        state.SkipWithError("the column did not come back to the ground");
    // A round is 20 items times 3 moves, 60 in all: a round of 6 microseconds gives 100 ns per
    // move.
    const double rounds = static_cast<double>(state.iterations());
    state.counters["allocs/round"] = static_cast<double>(allocations) / rounds;
    // Each round moves every item three times.
    state.counters["ns/move"] = seconds * 1e9 / (rounds * kColumn * 3);
}
BENCHMARK(ItemStackGrabColumnAndHandOverBothWays)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
