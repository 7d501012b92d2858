/*
 * Times one scene step while a hundred item views animate at once, and reports heap allocations
 * per frame beside the time. Setup gives each item a view model and a view, and hangs a matching
 * slot under one carrier. The items are then handed to their slots, and further steps run before
 * counting begins, so the figures cover the flights and not their start.
 */
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "support/AllocationCounter.h"
#include "view/CarriableItemAnimatedView.h"
#include "view_model/CarriableItemVM.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Reaches the view's base view model directly, so the benchmark can bind a view without other
// code.
class BenchItemView : public View::CarriableItemAnimatedView {
public:
    void Present(ViewModel::Abstract::AViewModelBase& vm) { baseViewModel = &vm; }
};

// A hundred items in flight towards carrier slots that move every frame: one scene frame advances every flight.
void ItemFlightsHundredPerFrame(benchmark::State& state)
{
    using namespace Model::ItemCarrying;
    Engine::Scene scene;
    Engine::Node& carrier = scene.CreateNode("carrier");
    std::vector<CarryableItem*> items;
    std::vector<CarryableItemSlot*> slots;
    {
        auto setup = scene.BeginSetup();
        for (int i = 0; i < 100; ++i) {
            Engine::Node& node = scene.CreateNode("item" + std::to_string(i));
            auto& item = node.AddComponent<CarryableItem>();
            auto& vm = node.AddComponent<ViewModel::CarriableItemVM>();
            vm.carryableItem = &item;
            // Subscribed before the first step, so an initialization raised by that step reaches
            // the view model.
            item.onInitialized.Add<&ViewModel::CarriableItemVM::Initialize>(&vm);
            auto& view = node.AddComponent<BenchItemView>();
            view.Present(vm);
            view.lastSlotPropertyID = "Last slot";
            view.newSlotPropertyID = "New slot";
            view.delayIndexPropertyID = "Delay index";
            view.placedCommandID = "Placed";
            view.displacedCommandID = "Displaced";
            view.AnimationTime = 1e9f; // never lands while measured
            view._curve = Engine::AnimationCurve{{0, 0, 4, 4}, {0.5f, 1, 0, 0}, {1, 0, -4, -4}};
            items.push_back(&item);
            auto& slot = scene.CreateNode("slot" + std::to_string(i), &carrier).AddComponent<CarryableItemSlot>();
            slot.targetItemTypes = {ECarryable::Corpse};
            slot.SetIsItemCarrierSlot(true);
            slots.push_back(&slot);
        }
    }
    scene.Step(0.016f);
    // Item i goes to slot i, so no two flights share a slot.
    for (std::size_t i = 0; i < items.size(); ++i)
        slots[i]->AcceptItem(*items[i]);
    scene.Step(0.016f);
    scene.Step(0.016f);

    const std::uint64_t before = Bench::Allocations();
    for (auto _ : state) {
        // The slots are the carrier's children, so this one move shifts all hundred targets.
        carrier.Translate({0.01f, 0, 0});
        scene.Step(0.016f);
    }
    state.counters["allocs/frame"] =
        static_cast<double>(Bench::Allocations() - before) / static_cast<double>(state.iterations());
    // A fixed label, not a measurement: it has to match the setup loop's count.
    state.counters["flights/frame"] = 100;
}
BENCHMARK(ItemFlightsHundredPerFrame)->Unit(benchmark::kMicrosecond);

} // namespace
