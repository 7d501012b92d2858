#include "model/item_carrying/CarryableItemSlot.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "helpers/StringExtensionMethods.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplate.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/prefab_management/PoolingSystem.h"
#include "model/prefab_management/PrefabInstance.h"

#include <algorithm>
#include <optional>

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
    if (Abstract::IPersistentStateSerializer* store = serializer.Get())
        store->SetStateGeneric<std::string>(Engine::EnumName(offered.ItemType()));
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
    if (Abstract::IPersistentStateSerializer* store = serializer.Get())
        store->RemoveState();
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
    // The item it holds becomes its node's child: the room is made while the level builds, not in the frame of
    // the first arrival.
    GetNode().ReserveChildren(GetNode().ChildCount() + 1);
    effectiveTargetItemTypes.insert(effectiveTargetItemTypes.end(), targetItemTypes.begin(), targetItemTypes.end());
}

// Saved content, when there is one, is restored here before the slot reports itself initialised, so that
// stacks waiting for this event see it.
void CarryableItemSlot::OnStart()
{
    RestoreContent();
    initialized = true;
    onInitializied.Raise();
}

// A saved item the slot cannot take back (it is already filled, or no longer takes the type) is reported and
// left in the save; the acceptance would throw, and the slot would then never report itself initialised,
// which would hold its whole stack back. Checked before an instance is taken, so no pooled item is touched.
void CarryableItemSlot::RestoreContent()
{
    Abstract::IPersistentStateSerializer* store = serializer.Get();
    if (!store || !store->StateSerialized())
        return;
    std::string saved;
    try {
        saved = store->GetStateGeneric<std::string>();
    } catch (const Engine::GameException& error) {
        // An entry of a kind the repository cannot read: the slot starts empty and the entry stays for the user.
        Engine::Log::Error("[CarryableItemSlot] The saved item under key \"" + store->Key() +
                               "\" cannot be read: " + error.what(),
                           &GetNode());
        return;
    }
    // The slot only ever writes names; anything else reads as the first type, as the saved format has it.
    const std::optional<ECarryable> named = Engine::ParseEnum<ECarryable>(saved);
    const ECarryable itemType = named.value_or(ECarryable::Corpse);
    const std::string typeName = Engine::EnumName(itemType);
    if (!named)
        Engine::Log::Error("[CarryableItemSlot] Saved item \"" + Engine::Abridged(saved) +
                               "\" under key \"" + store->Key() +
                               "\" names no item type; a " + typeName + " is restored in its place",
                           &GetNode());

    if (Occupied()) {
        ReportNotRestored(typeName, "the slot already holds an item");
        return;
    }
    Model::Prefab_management::Abstract::IPrefabInstancePool* pool = poolingSystem->Get(itemType);
    if (!pool) {
        ReportNotRestored(typeName, "there is no pool for " + typeName);
        return;
    }
    CarryableItem* model = pool->Prefab().Root().GetComponent<CarryableItem>();
    if (!model || !CanAccept(*model)) {
        ReportNotRestored(typeName, "the slot does not take " + typeName);
        return;
    }
    Model::Prefab_management::PrefabInstance& instance = pool->Pop(GetNode());
    AcceptItem(*instance.GetNode().GetComponent<CarryableItem>());
}

void CarryableItemSlot::ReportNotRestored(const std::string& savedType, const std::string& reason) const
{
    Engine::Log::Error("[CarryableItemSlot] Saved item " + savedType + " under key \"" + serializer->Key() +
                           "\" was not restored: " + reason,
                       &GetNode());
}

} // namespace Model::ItemCarrying
