#pragma once

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "model/item_carrying/ECarrierType.h"
#include "model/observable/ObservableProperty.h"

#include <memory>
#include <vector>

namespace Model::ItemCarrying {

class CarryableItem;
class CarryableItemSlot;
class ItemCarrier;

// On a carrier's trigger volume: turns contacts with slots, dumps, other carriers, dropped stacks and loose
// items into grabbing items into the carrier's stack or handing its items over. Grabbing takes one item per
// contact call; handing over moves a whole batch.
class CarryableDetector final : public Engine::Component {
public:
    // Settings, set by the scene data.
    Engine::Ref<ItemCarrier> carrier;
    bool unloadingToDumpsAllowed = true;
    std::vector<ECarrierType> carriersUnloadingToAllowed;

    ItemCarrier& Carrier() const { return *carrier; }
    // When false nothing moves, but the slots in range are still followed.
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }
    // True from the first occupied slot coming into range until the last recorded one leaves.
    const std::shared_ptr<Observable::IPropertyModifiedNotifiable<bool>>& AnySlotInRange() const
    {
        return anySlotInRange;
    }

    void OnContactEnter(Engine::Collider& other) override;
    void OnContactStay(Engine::Collider& other) override;
    void OnContactExit(Engine::Collider& other) override;

private:
    // Only the first kind found on the other node counts, in this order: slot, dump, detector, dropped stack,
    // loose item.
    void Interact(Engine::Collider& other);
    void SlotRule(Engine::Collider& other, CarryableItemSlot& slot);
    // Each returns whether the node is of its kind, which ends the search whatever the rule did.
    bool DumpRule(Engine::Node& node);
    bool DetectorRule(Engine::Node& node);
    bool DroppedStackRule(Engine::Node& node);
    void LooseItemRule(CarryableItem& item);

    bool InRange(const Engine::Collider& collider) const;

    bool enabled = true;
    std::shared_ptr<Observable::IPropertyModifiedNotifiable<bool>> anySlotInRange =
        std::make_shared<Observable::ObservableProperty<bool>>(false);
    // Colliders of slots that were occupied when touched and have not been left since.
    std::vector<Engine::Ref<Engine::Collider>> slotCollidersInRange;
};

} // namespace Model::ItemCarrying
