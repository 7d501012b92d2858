#pragma once

#include "engine/core/Event.h"

namespace Engine {
class Node;
}

namespace Model::ItemCarrying {

class CarryableItem;

// A place that can hold items. A move is always FreeItem on the old place, then AcceptItem on the new one;
// those raise the logical events, while OnItemPlaced and OnItemDisplaced follow the item's view.
// Events of an interface are reached through accessors returning the event itself, so a subscriber can add,
// remove or replace the whole list.
class ISlot {
public:
    virtual ~ISlot() = default;

    // Where an item held here is shown.
    virtual Engine::Node& Transform() const = 0;
    // Whether AcceptItem would succeed now.
    virtual bool CanAccept(CarryableItem& item) const = 0;
    virtual void AcceptItem(CarryableItem& item) = 0;
    virtual void FreeItem(CarryableItem& item) = 0;

    virtual Engine::Event<CarryableItem&>& OnItemAccepted() = 0;
    virtual Engine::Event<CarryableItem&>& OnItemFreed() = 0;
    virtual Engine::Event<CarryableItem&>& OnItemPlaced() = 0;
    virtual Engine::Event<CarryableItem&>& OnItemDisplaced() = 0;
};

} // namespace Model::ItemCarrying
