#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Model::ItemCarrying {

class CarryableItem;
class CarryableItemSlot;

// Turns an ordinary slot into a sink: whatever arrives in it is freed and returned to its pool at once.
// Subscribed only while active, so that a wrapper activated again does not handle each arrival twice.
class CarryableItemSlotDumpWrap : public Engine::Component {
public:
    // Setting, set by the scene data.
    Engine::Ref<CarryableItemSlot> _carryableItemSlot;

    void OnActivation() override;
    void OnDeactivation() override;

private:
    void OnItemPlaced(CarryableItem& item);
    // An arrival reported from inside the slot's AcceptItem comes before the slot holds the item; it is
    // handled once the slot has finished accepting it.
    void OnItemAccepted(CarryableItem& item);
    void Sink(CarryableItem& item);

    Engine::Ref<CarryableItem> arrivedEarly;
};

} // namespace Model::ItemCarrying
