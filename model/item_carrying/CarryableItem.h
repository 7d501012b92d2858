#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "model/item_carrying/ECarryable.h"
#include "model/item_carrying/ISlot.h"
#include "model/observable/ObservableProperty.h"

#include <memory>

namespace Model::ItemCarrying {

// One per item instance, on its root node. The item is in at most one place at a time; its view follows
// CurrentSlot and reports the end of each move through Displaced and Placed.
class CarryableItem final : public Engine::Component {
public:
    // Settings, set by the scene data.
    ECarryable itemType = ECarryable::Corpse;
    Engine::Event<> onInitialized; // scene event, raised on activation
    Engine::Event<> onCleanedUp;   // scene event, raised on deactivation
    float speedModifier = 1.0f;
    float height = 0.0f;

    ECarryable ItemType() const { return itemType; }
    float SpeedModifier() const { return speedModifier; }
    float Height() const { return height; }

    // None when the place has been destroyed.
    ISlot* CurrentSlot() const { return currentSlot.Get(); }
    // Raises OnCurrentSlotChanged on every set, also with none and also when nothing changed.
    void SetCurrentSlot(ISlot* slot);
    Engine::Event<ISlot*> OnCurrentSlotChanged;

    // The item's position in a batch hand-over, which staggers the flights of a batch.
    const std::shared_ptr<Observable::IObservableProperty<int>>& DelayIndex() const { return delayIndex; }

    // The view's report that the item has arrived at its current place.
    void Placed();
    // The view's report that the item has left previousSlot.
    void Displaced(ISlot* previousSlot);

    void OnActivation() override;
    void OnDeactivation() override;

private:
    Engine::Ref<ISlot> currentSlot;
    // Made with the component rather than in "on creation", so it exists even while the item waits inactive.
    std::shared_ptr<Observable::IObservableProperty<int>> delayIndex =
        std::make_shared<Observable::ObservableProperty<int>>(0);
};

} // namespace Model::ItemCarrying
