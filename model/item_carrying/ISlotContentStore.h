#pragma once

#include "model/item_carrying/ECarryable.h"

namespace Model::ItemCarrying {

// What a slot keeps of its content between runs; the saved-contents behaviour implements it over the slot's
// state serializer. Implementers are Objects, so that the slot's handle reads empty once one is destroyed.
class ISlotContentStore {
public:
    virtual ~ISlotContentStore() = default;
    virtual void SaveContent(ECarryable itemType) = 0;
    virtual void RemoveContent() = 0;
};

} // namespace Model::ItemCarrying
