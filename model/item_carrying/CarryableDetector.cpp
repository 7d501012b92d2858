#include "model/item_carrying/CarryableDetector.h"

#include "engine/scene/Node.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/DynamicStack.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemStack.h"

#include <algorithm>

namespace Model::ItemCarrying {

void CarryableDetector::OnContactEnter(Engine::Collider& other) { Interact(other); }

void CarryableDetector::OnContactStay(Engine::Collider& other) { Interact(other); }

void CarryableDetector::OnContactExit(Engine::Collider& other)
{
    if (!carrier->Stack().Initialized() || !InRange(other))
        return;
    // Colliders destroyed while in range never report leaving; they go with the next exit.
    std::erase_if(slotCollidersInRange, [&](const Engine::Ref<Engine::Collider>& recorded) {
        return recorded.Get() == &other || !recorded;
    });
    if (slotCollidersInRange.empty())
        anySlotInRange->NotifyPropertyChanged(false);
}

bool CarryableDetector::InRange(const Engine::Collider& collider) const
{
    // Asked for every slot in range at every step: the handles' identities are compared first, so that only a
    // match looks the object up in the handle table.
    return std::any_of(slotCollidersInRange.begin(), slotCollidersInRange.end(),
                       [&](const Engine::Ref<Engine::Collider>& recorded) {
                           return recorded.Identity() == &collider && recorded.Get() != nullptr;
                       });
}

void CarryableDetector::Interact(Engine::Collider& other)
{
    if (!carrier->Stack().Initialized())
        return;
    Engine::Node& node = other.GetNode();
    if (CarryableItemSlot* slot = node.GetComponent<CarryableItemSlot>()) {
        SlotRule(other, *slot);
        return;
    }
    if (DumpRule(node) || DetectorRule(node) || DroppedStackRule(node))
        return;
    if (CarryableItem* item = node.GetComponent<CarryableItem>())
        LooseItemRule(*item);
}

// The bookkeeping of slots in range goes on while the detector is disabled.
void CarryableDetector::SlotRule(Engine::Collider& other, CarryableItemSlot& slot)
{
    if (!InRange(other) && slot.Occupied()) {
        const bool wasEmpty = slotCollidersInRange.empty();
        slotCollidersInRange.emplace_back(&other);
        if (wasEmpty)
            anySlotInRange->NotifyPropertyChanged(true);
    }
    ItemStack& stack = carrier->Stack();
    if (enabled && stack.NotFull() && slot.Occupied() && stack.CanGrabItem(*slot.Item()))
        stack.GrabItem(*slot.Item());
}

// A dump ends the search whether or not this carrier unloads into it.
bool CarryableDetector::DumpRule(Engine::Node& node)
{
    CarryableItemDump* dump = node.GetComponent<CarryableItemDump>();
    if (!dump)
        return false;
    ItemStack& stack = carrier->Stack();
    if (enabled && unloadingToDumpsAllowed && stack.HasItems())
        stack.GiveAllItems(*dump);
    return true;
}

// The other detector's Enabled and its stack's Initialized play no part; only this detector's list decides.
bool CarryableDetector::DetectorRule(Engine::Node& node)
{
    CarryableDetector* otherDetector = node.GetComponent<CarryableDetector>();
    if (!otherDetector)
        return false;
    ItemCarrier& otherCarrier = otherDetector->Carrier();
    ItemStack& stack = carrier->Stack();
    if (enabled &&
        std::find(carriersUnloadingToAllowed.begin(), carriersUnloadingToAllowed.end(),
                  otherCarrier.CarrierType()) != carriersUnloadingToAllowed.end() &&
        stack.HasItems() && otherCarrier.Stack().NotFull())
        stack.TryGiveAllItems(otherCarrier.Stack());
    return true;
}

bool CarryableDetector::DroppedStackRule(Engine::Node& node)
{
    DynamicStack* dropped = node.GetComponent<DynamicStack>();
    if (!dropped)
        return false;
    ItemStack& stack = carrier->Stack();
    if (enabled && stack.NotFull() && dropped->Stack().HasItems())
        dropped->Stack().TryGiveAllItems(stack);
    return true;
}

// An item lying in a place is taken through that place's slot rule, never as a loose item.
void CarryableDetector::LooseItemRule(CarryableItem& item)
{
    ItemStack& stack = carrier->Stack();
    if (enabled && stack.NotFull() && !item.CurrentSlot() && stack.CanGrabItem(item))
        stack.GrabItem(item);
}

} // namespace Model::ItemCarrying
