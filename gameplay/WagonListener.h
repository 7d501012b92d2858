#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"

namespace Gameplay {

// Sets the "Wagon" and "Grave" flags of an item's controller as the item arrives in or leaves the wagon's slot.
class WagonListener : public Engine::Component {
public:
    void OnCreation() override;
    // Subscribed while active, so that a node activated again does not react twice to one arrival.
    void OnActivation() override;
    void OnDeactivation() override;

    Model::ItemCarrying::CarryableItemSlot* Slot() const { return _slot.Get(); }

private:
    void OnItemPlaced(Model::ItemCarrying::CarryableItem& item);
    void OnItemDisplaced(Model::ItemCarrying::CarryableItem& item);

    Engine::Ref<Model::ItemCarrying::CarryableItemSlot> _slot;
};

} // namespace Gameplay
