#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "model/item_carrying/ECarrierType.h"
#include "model/observable/ObservableProperty.h"

#include <memory>

namespace Model::ItemCarrying {

class CarryableItem;
class CarryableItemSlot;
class ItemStack;

// Gives a character or vehicle a kind and a stack of carrier slots, and publishes whether it carries anything.
class ItemCarrier : public Engine::Component {
public:
    // Settings, set by the scene data.
    Engine::Ref<ItemStack> stack;
    Engine::Event<> onInitialized; // scene event, raised at the end of the carrier's start
    ECarrierType carrierType = ECarrierType::PLAYER;

    ItemStack& Stack() const { return *stack; }
    ECarrierType CarrierType() const { return carrierType; }
    // Follows the bottom slot: true when it accepts an item, false when it frees one or the stack is emptied.
    // Every set notifies, also when the value does not change.
    const std::shared_ptr<Observable::IObservableProperty<bool>>& CarriesItems() const { return carriesItems; }
    // The smallest speed factor of the items held, never more than 1.
    float MinSpeedModifier() const;

    void OnCreation() override;
    void OnStart() override;
    void OnDestruction() override;

private:
    void MarkCarrierSlots();
    void OnStackInitialized();
    void OnStackEmpty();
    void OnBottomSlotAccepted(CarryableItem& item);
    void OnBottomSlotFreed(CarryableItem& item);

    std::shared_ptr<Observable::IObservableProperty<bool>> carriesItems;
    Engine::Ref<CarryableItemSlot> bottomSlot;
};

} // namespace Model::ItemCarrying
