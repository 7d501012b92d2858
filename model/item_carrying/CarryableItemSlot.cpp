#include "model/item_carrying/CarryableItemSlot.h"

#include "engine/core/Errors.h"
#include "model/item_carrying/CarryableItem.h"

#include <algorithm>

namespace Model::ItemCarrying {

bool CarryableItemSlot::CanAccept(CarryableItem& offered) const
{
    if (Occupied())
        return false;
    return std::find(effectiveTargetItemTypes.begin(), effectiveTargetItemTypes.end(), offered.ItemType()) !=
           effectiveTargetItemTypes.end();
}

// In this order. The item hears its new place before the slot stores it: its view may report the arrival
// (OnItemPlaced) from inside that notification, ahead of OnItemAccepted.
void CarryableItemSlot::AcceptItem(CarryableItem& offered)
{
    if (Occupied())
        throw Engine::InvalidOperationException("[CarryableItemSlot] ATTEMPT TO ACCEPT ITEM TO A NON EMPTY SLOT");
    if (!CanAccept(offered))
        throw Engine::InvalidOperationException("[CarryableItemSlot] ATTEMPT TO ACCEPT ITEM " +
                                                Engine::EnumName(offered.ItemType()) + " TO A SLOT");
    offered.SetCurrentSlot(this);
    item = &offered;
    if (ISlotContentStore* store = serializer.Get())
        store->SaveContent(offered.ItemType());
    onItemAccepted.Raise(offered);
}

// In this order, mirroring AcceptItem.
void CarryableItemSlot::FreeItem(CarryableItem& given)
{
    if (!Occupied())
        throw Engine::InvalidOperationException("[CarryableItemSlot] ATTEMPT TO FREE ITEM FROM AN EMPTY SLOT");
    if (item.Get() != &given)
        throw Engine::InvalidOperationException("[CarryableItemSlot] ATTEMPT TO FREE ITEM " +
                                                Engine::EnumName(given.ItemType()) +
                                                " FROM A SLOT THAT IT DOES NOT BELONG TO");
    given.SetCurrentSlot(nullptr);
    item.Reset();
    if (ISlotContentStore* store = serializer.Get())
        store->RemoveContent();
    onItemFreed.Raise(given);
}

void CarryableItemSlot::AddTargetItemType(ECarryable itemType)
{
    if (std::find(effectiveTargetItemTypes.begin(), effectiveTargetItemTypes.end(), itemType) ==
        effectiveTargetItemTypes.end())
        effectiveTargetItemTypes.push_back(itemType);
}

void CarryableItemSlot::RemoveTargetItemType(ECarryable itemType)
{
    auto found = std::find(effectiveTargetItemTypes.begin(), effectiveTargetItemTypes.end(), itemType);
    if (found != effectiveTargetItemTypes.end())
        effectiveTargetItemTypes.erase(found);
}

void CarryableItemSlot::RestoreTargetItemTypes()
{
    effectiveTargetItemTypes.clear();
    effectiveTargetItemTypes.insert(effectiveTargetItemTypes.end(), targetItemTypes.begin(), targetItemTypes.end());
}

void CarryableItemSlot::OnCreation()
{
    effectiveTargetItemTypes.insert(effectiveTargetItemTypes.end(), targetItemTypes.begin(), targetItemTypes.end());
}

// Saved content, when there is one, is restored here before the slot reports itself initialised, so that
// stacks waiting for this event see it.
void CarryableItemSlot::OnStart()
{
    initialized = true;
    onInitializied.Raise();
}

} // namespace Model::ItemCarrying
