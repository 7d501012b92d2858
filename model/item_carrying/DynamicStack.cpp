#include "model/item_carrying/DynamicStack.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "helpers/StringExtensionMethods.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemOnDemandSpawner.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ItemStack.h"

#include <optional>
#include <string_view>

namespace Model::ItemCarrying {

namespace {

// A piece that names no type restores the first type, as the saved format has it; it is reported with the key.
// The empty record is a stack dropped with nothing in it, and restores nothing.
std::vector<ECarryable> ParseContents(std::string_view record, const std::string& key, const Engine::Object* context)
{
    std::vector<ECarryable> items;
    if (record.empty())
        return items;
    for (;;) {
        const std::size_t comma = record.find(',');
        const std::string_view piece = record.substr(0, comma);
        const std::optional<ECarryable> named = Engine::ParseEnum<ECarryable>(piece);
        items.push_back(named.value_or(ECarryable::Corpse));
        if (!named)
            Engine::Log::Error("[DynamicStack] Item \"" + Engine::Abridged(piece) +
                                   "\" of the contents under key \"" + key +
                                   "\" names no item type; a " + Engine::EnumName(items.back()) +
                                   " is restored in its place",
                               context);
        if (comma == std::string_view::npos)
            return items;
        record.remove_prefix(comma + 1);
    }
}

} // namespace

void DynamicStack::OnCreation() { itemStack->OnModified.Add<&DynamicStack::OnModified>(this); }

void DynamicStack::OnDestruction()
{
    if (ItemStack* stack = itemStack.Get())
        stack->OnModified.Remove<&DynamicStack::OnModified>(this);
}

bool DynamicStack::SpawnFromSave(const std::string& key)
{
    Abstract::IPersistentStateSerializer* store = serializer.Get();
    if (!store)
        return true;
    store->SetKey(key);
    if (!store->StateSerialized())
        return true;
    std::string record;
    try {
        record = store->GetStateGeneric<std::string>();
    } catch (const Engine::GameException& error) {
        Engine::Log::Error("[DynamicStack] The contents under key \"" + key + "\" cannot be read: " + error.what(),
                           &GetNode());
        return false;
    }
    // The spawner fills the first free slot that takes each type; once the slots run out, no more are made,
    // and the rest of the record is reported rather than dropped without a word.
    const std::vector<ECarryable> contents = ParseContents(record, key, &GetNode());
    for (ECarryable itemType : contents)
        spawner->Spawn(itemType);
    if (const std::size_t restored = OccupiedSlots(); restored < contents.size())
        Engine::Log::Error("[DynamicStack] The contents under key \"" + key + "\" list " +
                               std::to_string(contents.size()) + " items and the dropped stack took " +
                               std::to_string(restored) + "; the others were not restored",
                           &GetNode());
    return true;
}

std::size_t DynamicStack::SpawnFromCarrierInventory(const std::string& key, const std::vector<ECarryable>& items)
{
    std::size_t spawned = 0;
    while (spawned < items.size()) {
        const std::size_t before = OccupiedSlots();
        spawner->Spawn(items[spawned]);
        if (OccupiedSlots() == before)
            break;
        ++spawned;
    }
    Save(key, std::vector<ECarryable>(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(spawned)));
    return spawned;
}

std::size_t DynamicStack::OccupiedSlots() const
{
    std::size_t occupied = 0;
    for (const auto& slot : itemStack->Slots())
        occupied += slot->Occupied() ? 1 : 0;
    return occupied;
}

void DynamicStack::Save(const std::vector<ECarryable>& items)
{
    Abstract::IPersistentStateSerializer* store = serializer.Get();
    if (!store)
        return;
    std::string record;
    for (ECarryable itemType : items) {
        if (!record.empty())
            record += ',';
        record += Engine::EnumName(itemType);
    }
    store->SetStateGeneric<std::string>(record);
}

void DynamicStack::Save(const std::string& key, const std::vector<ECarryable>& items)
{
    if (Abstract::IPersistentStateSerializer* store = serializer.Get())
        store->SetKey(key);
    Save(items);
}

// ItemsInStack may raise OnModified again, which runs this handler nested before this run goes on. The first
// run that finds the stack empty collects it.
void DynamicStack::OnModified()
{
    if (itemStack->ItemsInStack() <= 0) {
        if (Abstract::IPersistentStateSerializer* store = serializer.Get())
            store->RemoveState();
        OnStackCollected.Raise();
        if (!destroyStarted) {
            destroyStarted = true;
            StartRoutine(WaitThenDestroyRoutine());
        }
        return;
    }
    std::vector<ECarryable> items;
    for (const auto& slot : itemStack->Slots())
        if (slot->Occupied())
            items.push_back(slot->Item()->ItemType());
    Save(items);
}

// Items handed over from this stack stay under its spawner until their views begin their flights, which a
// batch delay can put off for longer than a frame; they are moved out, keeping their world placement, so
// that destroying the stack does not destroy items that now belong to carriers.
Engine::Routine DynamicStack::WaitThenDestroyRoutine()
{
    co_await Engine::NextFrame{};
    Engine::Node& root = GetNode();
    std::vector<CarryableItem*> items;
    root.GetComponentsInChildren<CarryableItem>(items, true);
    for (CarryableItem* item : items)
        if (item->CurrentSlot() && !item->CurrentSlot()->Transform().IsChildOf(root))
            item->GetNode().SetParent(nullptr, true);
    GetScene().Destroy(root);
}

} // namespace Model::ItemCarrying
