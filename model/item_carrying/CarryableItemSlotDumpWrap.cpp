/*
 * Empties a slot on each arrival, by one of two paths. An item placed while the slot already holds
 * it is sunk right away; one placed during AcceptItem waits in arrivedEarly until OnItemAccepted.
 */
#include "model/item_carrying/CarryableItemSlotDumpWrap.h"

#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ReturnToPool.h"

namespace Model::ItemCarrying {

void CarryableItemSlotDumpWrap::OnActivation()
{
    if (CarryableItemSlot* slot = _carryableItemSlot.Get()) {
        slot->OnItemPlaced().Add<&CarryableItemSlotDumpWrap::OnItemPlaced>(this);
        slot->OnItemAccepted().Add<&CarryableItemSlotDumpWrap::OnItemAccepted>(this);
    }
}

void CarryableItemSlotDumpWrap::OnDeactivation()
{
    arrivedEarly.Reset();
    if (CarryableItemSlot* slot = _carryableItemSlot.Get()) {
        slot->OnItemPlaced().Remove<&CarryableItemSlotDumpWrap::OnItemPlaced>(this);
        slot->OnItemAccepted().Remove<&CarryableItemSlotDumpWrap::OnItemAccepted>(this);
    }
}

void CarryableItemSlotDumpWrap::OnItemPlaced(CarryableItem& item)
{
    CarryableItemSlot& slot = *_carryableItemSlot;
    if (slot.Item() == &item)
        Sink(item);
    else if (item.CurrentSlot() == &slot)
        arrivedEarly = item; // the slot is inside AcceptItem: the item names it, the slot holds nothing yet
}

void CarryableItemSlotDumpWrap::OnItemAccepted(CarryableItem& item)
{
    // An ordinary acceptance, not yet placed, ends here; its later OnItemPlaced does the sinking.
    if (arrivedEarly.Get() != &item)
        return;
    arrivedEarly.Reset();
    Sink(item);
}

void CarryableItemSlotDumpWrap::Sink(CarryableItem& item)
{
    // Freed first: FreeItem throws unless the slot holds this item, so nothing goes back to its
    // pool while still in a slot.
    _carryableItemSlot->FreeItem(item);
    ReturnToPool(item);
}

} // namespace Model::ItemCarrying
