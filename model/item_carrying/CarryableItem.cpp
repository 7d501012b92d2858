/*
 * Relays an item's moves: a new slot is announced to the item's subscribers, and the view's later
 * reports are raised on the slots concerned.
 */
#include "model/item_carrying/CarryableItem.h"

namespace Model::ItemCarrying {

void CarryableItem::SetCurrentSlot(ISlot* slot)
{
    currentSlot = slot;
    OnCurrentSlotChanged.Raise(CurrentSlot());
}

void CarryableItem::Placed()
{
    // Cleared before the slot's subscribers run, so they already see 0.
    delayIndex->SetValue(0);
    if (ISlot* slot = CurrentSlot())
        slot->OnItemPlaced().Raise(*this);
}

void CarryableItem::Displaced(ISlot* previousSlot)
{
    if (previousSlot)
        previousSlot->OnItemDisplaced().Raise(*this);
}

void CarryableItem::OnActivation() { onInitialized.Raise(); }

void CarryableItem::OnDeactivation() { onCleanedUp.Raise(); }

} // namespace Model::ItemCarrying
