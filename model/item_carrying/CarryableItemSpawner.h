#pragma once

#include "engine/core/Ref.h"
#include "engine/inject/Inject.h"
#include "engine/scene/Component.h"
#include "model/item_carrying/ECarryable.h"

#include <vector>

class PoolingSystem;

namespace Model::ItemCarrying {

class CarryableItem;
class CarryableItemSlot;

// Fills a fixed list of slots, in their order, with new items of one type taken from its pool.
class CarryableItemSpawner : public Engine::Component {
public:
    // Settings, set by the scene data.
    ECarryable itemType = ECarryable::Corpse;
    std::vector<Engine::Ref<CarryableItemSlot>> recepients;

    // Filled by the dependency container.
    Engine::Inject<PoolingSystem> poolingSystem;

    // Whether `amount` recipients would take an item now; 0 or less always can.
    bool CanSpawn(int amount) const;
    // Up to `amount` items into the free recipients that take the type, in order; 0 or less fills them all.
    void Spawn(int amount);

    bool AllSlotsEmpty() const;
    const std::vector<Engine::Ref<CarryableItemSlot>>& Recepients() const { return recepients; }

    // CanSpawn and Spawn do not read it.
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

    void OnCreation() override;

private:
    // The template's own item, only ever asked about its type. Looked up at first use rather than on
    // creation, so the pools need to be ready only by the time something spawns.
    CarryableItem& Template() const;

    bool enabled = false;
    mutable Engine::Ref<CarryableItem> templateItem;
};

} // namespace Model::ItemCarrying
