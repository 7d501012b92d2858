#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "model/item_carrying/ECarryable.h"
#include "model/item_carrying/ISlot.h"
#include "model/item_carrying/ISlotContentStore.h"

#include <vector>

namespace Model::ItemCarrying {

class CarryableItem;

// A place that holds at most one item. A slot's Item is an item exactly when that item's CurrentSlot is the
// slot; every failure is detected before anything changes.
class CarryableItemSlot : public Engine::Component, public ISlot {
public:
    // Settings, set by the scene data.
    std::vector<ECarryable> targetItemTypes;
    // Keeps the content between runs when set.
    Engine::Ref<ISlotContentStore> serializer;

    Engine::Node& Transform() const override { return GetNode(); }
    bool CanAccept(CarryableItem& item) const override;
    void AcceptItem(CarryableItem& item) override;
    void FreeItem(CarryableItem& item) override;

    // None when the held item has been destroyed.
    CarryableItem* Item() const { return item.Get(); }
    bool Occupied() const { return item.Get() != nullptr; }
    bool Initialized() const { return initialized; }

    // Moves into a carrier slot are animated by the item's view.
    bool IsItemCarrierSlot() const { return isItemCarrierSlot; }
    void SetIsItemCarrierSlot(bool value) { isItemCarrierSlot = value; }

    // These change only what later CanAccept calls answer; a held item stays. Called from scene events.
    void AddTargetItemType(ECarryable itemType);
    void RemoveTargetItemType(ECarryable itemType);
    void RestoreTargetItemTypes();
    const std::vector<ECarryable>& EffectiveTargetItemTypes() const { return effectiveTargetItemTypes; }

    // The name keeps the spelling that scene data and subscribers use.
    Engine::Event<>& OnInitializied() { return onInitializied; }
    Engine::Event<CarryableItem&>& OnItemAccepted() override { return onItemAccepted; }
    Engine::Event<CarryableItem&>& OnItemFreed() override { return onItemFreed; }
    Engine::Event<CarryableItem&>& OnItemPlaced() override { return onItemPlaced; }
    Engine::Event<CarryableItem&>& OnItemDisplaced() override { return onItemDisplaced; }

    void OnCreation() override;
    void OnStart() override;

private:
    std::vector<ECarryable> effectiveTargetItemTypes;
    Engine::Ref<CarryableItem> item;
    bool initialized = false;
    bool isItemCarrierSlot = false;

    Engine::Event<> onInitializied;
    Engine::Event<CarryableItem&> onItemAccepted;
    Engine::Event<CarryableItem&> onItemFreed;
    Engine::Event<CarryableItem&> onItemPlaced;
    Engine::Event<CarryableItem&> onItemDisplaced;
};

} // namespace Model::ItemCarrying
