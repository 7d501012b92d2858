#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "model/item_carrying/ISlot.h"
#include "model/observable/IObservableProperty.h"
#include "model/observable/ObservableProperty.h"
#include "view_model/abstract/AViewModelBase.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Model::ItemCarrying {
class CarryableItem;
}

namespace ViewModel {

// Presents one carryable item: turns its single "current slot changed" into the slot before and the slot now,
// publishes its delay index, and takes the view's reports of departure and arrival back to the item.
// The scene calls Initialize each time the item becomes active and Cleanup each time it becomes inactive.
class CarriableItemVM : public Abstract::AViewModelBase {
public:
    static constexpr std::string_view kLastSlotKey = "Last slot";
    static constexpr std::string_view kNewSlotKey = "New slot";
    static constexpr std::string_view kDelayIndexKey = "Delay index";
    static constexpr std::string_view kPlacedKey = "Placed";
    static constexpr std::string_view kDisplacedKey = "Displaced";

    // Designer-set.
    Engine::Ref<Model::ItemCarrying::CarryableItem> carryableItem;

    // Fresh, empty slot holders every time, so the first slot after a reuse counts as an appearance.
    void Initialize() override;
    // The base first, so views let go while the holders still live; then the holders are reset. The item
    // keeps its DelayIndex holder, reset to 0 and without subscribers.
    void Cleanup() override;

    // Moving to no slot at all keeps lastSlot on the last real slot.
    void UpdateSlotData(Model::ItemCarrying::ISlot* currentSlot);
    void Placed();
    // args[0] is the slot left, possibly empty; anything but a slot fails with InvalidCastException.
    void Displaced(const std::vector<Engine::Value>& args);

private:
    using SlotHolder = Model::Observable::ObservableProperty<Model::ItemCarrying::ISlot*>;

    std::shared_ptr<SlotHolder> lastSlot;
    std::shared_ptr<SlotHolder> newSlot;
    // The item's own holder, not a copy.
    std::shared_ptr<Model::Observable::IObservableProperty<int>> delayIndex;
};

} // namespace ViewModel
