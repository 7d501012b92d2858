/*
 * Reduces a stack's slot events to one observable flag and marks the stack's slots as carrier
 * slots once the stack is initialized. Creation builds the flag from the current contents; from
 * start on, the bottom slot drives it, which is enough because the stack fills from slot 0 and
 * closes gaps.
 */
#include "model/item_carrying/ItemCarrier.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"

#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ItemStack.h"

#include <algorithm>

namespace Model::ItemCarrying {

// Items do not add up: factors 0.8 and 0.6 give 0.6, not 0.48. No items gives 1.
float ItemCarrier::MinSpeedModifier() const
{
    float smallest = 1.0f;
    for (const auto& slot : stack->Slots())
        if (CarryableItem* item = slot->Item())
            smallest = std::min(smallest, item->SpeedModifier());
    return smallest;
}

void ItemCarrier::OnCreation()
{
    // Created before any handler is added, since the handlers dereference it unchecked.
    carriesItems = std::make_shared<Observable::ObservableProperty<bool>>(stack->HasItems());
    if (stack->Initialized()) {
        MarkCarrierSlots();
        return;
    }
    stack->OnInitialized.Add<&ItemCarrier::OnStackInitialized>(this);
    stack->OnEmpty.Add<&ItemCarrier::OnStackEmpty>(this);
}

// A stack without slots (scene data refuses one; code may still make one) carries nothing: the carrier
// reports it and follows no slot.
void ItemCarrier::OnStart()
{
    // Must come before front(), which is undefined on an empty vector.
    if (stack->Slots().empty()) {
        Engine::Log::Error("[ItemCarrier] The stack of " + GetNode().Name() +
                               " has no slots: give its ItemStack at least one slot",
                           this);
        onInitialized.Raise();
        return;
    }
    // If slot 0 hands over its item while one above is refused, the flag goes false, then true
    // again when compaction moves the upper item down.
    bottomSlot = stack->Slots().front();
    bottomSlot->OnItemAccepted().Add<&ItemCarrier::OnBottomSlotAccepted>(this);
    bottomSlot->OnItemFreed().Add<&ItemCarrier::OnBottomSlotFreed>(this);
    onInitialized.Raise();
}

void ItemCarrier::OnDestruction()
{
    // The stack or the slot may be destroyed before the carrier, so each handle is tested first.
    if (ItemStack* alive = stack.Get()) {
        alive->OnInitialized.Remove<&ItemCarrier::OnStackInitialized>(this);
        alive->OnEmpty.Remove<&ItemCarrier::OnStackEmpty>(this);
    }
    if (CarryableItemSlot* alive = bottomSlot.Get()) {
        alive->OnItemAccepted().Remove<&ItemCarrier::OnBottomSlotAccepted>(this);
        alive->OnItemFreed().Remove<&ItemCarrier::OnBottomSlotFreed>(this);
    }
}

void ItemCarrier::MarkCarrierSlots()
{
    for (const auto& slot : stack->Slots())
        slot->SetIsItemCarrierSlot(true);
}

// One-shot: the slots stay carrier slots for good.
void ItemCarrier::OnStackInitialized()
{
    MarkCarrierSlots();
    stack->OnInitialized.Remove<&ItemCarrier::OnStackInitialized>(this);
}

void ItemCarrier::OnStackEmpty() { carriesItems->SetValue(false); }

void ItemCarrier::OnBottomSlotAccepted(CarryableItem& /*item*/) { carriesItems->SetValue(true); }

void ItemCarrier::OnBottomSlotFreed(CarryableItem& /*item*/) { carriesItems->SetValue(false); }

} // namespace Model::ItemCarrying
