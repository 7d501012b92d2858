#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"
#include "model/abstract/IPersistentStateSerializer.h"
#include "model/item_carrying/ECarryable.h"

#include <string>
#include <vector>

namespace Model::ItemCarrying {

class CarryableItemOnDemandSpawner;
class ItemStack;

// On the root of a dropped stack: fills its stack with new items of the dropped or saved types, keeps the
// contents record (the type names of the occupied slots, bottom first, joined by ",") under its serializer's
// key, and removes itself once carriers have taken everything.
class DynamicStack final : public Engine::Component {
public:
    // Settings, set by the template's data. Without a serializer nothing is saved or restored.
    Engine::Ref<Abstract::IPersistentStateSerializer> serializer;
    // Its recipients are the slots of itemStack.
    Engine::Ref<CarryableItemOnDemandSpawner> spawner;
    Engine::Ref<ItemStack> itemStack;

    ItemStack& Stack() const { return *itemStack; }

    // Raised when the stack finds itself empty.
    Engine::Event<> OnStackCollected;

    // Restores the contents saved under the key. False, after reporting it, when a record is saved there that
    // cannot be read: the stack then holds nothing and the record is left to its owner.
    bool SpawnFromSave(const std::string& key);
    // Spawns the items in order until one finds no slot, then saves those spawned under the key. Returns how
    // many were spawned: the first ones of `items`.
    std::size_t SpawnFromCarrierInventory(const std::string& key, const std::vector<ECarryable>& items);

    void OnCreation() override;
    void OnDestruction() override;

private:
    std::size_t OccupiedSlots() const;
    void Save(const std::vector<ECarryable>& items);
    void Save(const std::string& key, const std::vector<ECarryable>& items);
    void OnModified();
    Engine::Routine WaitThenDestroyRoutine();

    bool destroyStarted = false;
};

} // namespace Model::ItemCarrying
