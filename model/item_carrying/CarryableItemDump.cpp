#include "model/item_carrying/CarryableItemDump.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/ReturnToPool.h"

#include <algorithm>

namespace Model::ItemCarrying {

void CarryableItemDump::SetAmountCanAccept(std::int32_t value)
{
    amountCanAccept = value;
    if (Abstract::IPersistentStateSerializer* store = serializer.Get())
        store->SetStateGeneric<std::int32_t>(value);
}

bool CarryableItemDump::CanAccept(CarryableItem& item) const
{
    if (amountCanAccept == 0)
        return false;
    return std::find(targetItemTypes.begin(), targetItemTypes.end(), item.ItemType()) != targetItemTypes.end();
}

// In this order. The item hears its new place first (its view starts the flight), and OnFull comes with the
// last item the dump takes. An unlimited dump never counts, so it never saves either.
void CarryableItemDump::AcceptItem(CarryableItem& item)
{
    if (!CanAccept(item))
        throw Engine::InvalidOperationException("[CarryableItemSlot] ATTEMPT TO ACCEPT ITEM " +
                                                Engine::EnumName(item.ItemType()) + " TO A SLOT");
    item.SetCurrentSlot(this);
    onItemAccepted.Raise(item);
    if (amountCanAccept <= 0)
        return;
    SetAmountCanAccept(amountCanAccept - 1);
    OnAmountCanAcceptChanged.Raise(amountCanAccept);
    if (amountCanAccept == 0)
        OnFull.Raise();
}

void CarryableItemDump::FreeItem(CarryableItem& item)
{
    item.SetCurrentSlot(nullptr);
    onItemFreed.Raise(item);
}

void CarryableItemDump::DumpItem(CarryableItem& item)
{
    FreeItem(item);
    OnItemDumped.Raise(item);
    ReturnToPool(item);
}

// The dumping step comes first, so that items arriving while a saved count is read are still disposed of.
// The saved count goes straight into the field: restoring neither saves again nor raises an event.
void CarryableItemDump::OnStart()
{
    onItemPlaced.Add<&CarryableItemDump::DumpItem>(this);
    Abstract::IPersistentStateSerializer* store = serializer.Get();
    if (!store || !store->StateSerialized())
        return;
    try {
        const std::int32_t saved = store->GetStateGeneric<std::int32_t>();
        // A counting dump only ever saves what it still takes, never below 0: a negative count would make it
        // take corpses without end.
        if (saved < 0) {
            Engine::Log::Error("[CarryableItemDump] The saved count under key \"" + store->Key() + "\" is " +
                                   std::to_string(saved) + ", below 0; the dump starts from " +
                                   std::to_string(amountCanAccept),
                               &GetNode());
            return;
        }
        amountCanAccept = saved;
    } catch (const Engine::GameException& error) {
        // The dump keeps the count of the scene data, and the entry stays for the user until the next count.
        Engine::Log::Error("[CarryableItemDump] The saved count under key \"" + store->Key() + "\" cannot be read: " +
                               error.what() + "; the dump starts from " + std::to_string(amountCanAccept),
                           &GetNode());
    }
}

void CarryableItemDump::OnDestruction() { onItemPlaced.Remove<&CarryableItemDump::DumpItem>(this); }

} // namespace Model::ItemCarrying
