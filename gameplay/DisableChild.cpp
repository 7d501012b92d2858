/*
 * Looks the carryable item up when the delayed call runs, not when it is scheduled, so an item
 * swapped in meanwhile is the one hidden.
 */
#include "gameplay/DisableChild.h"

#include "engine/scene/Node.h"
#include "model/item_carrying/CarryableItem.h"

namespace Gameplay {

void DisableChild::DisableWithTimer() { CallLater(kDisableChildObject, kDelaySeconds); }

void DisableChild::DisableChildObject()
{
    if (auto* item = GetNode().GetComponentInChildren<Model::ItemCarrying::CarryableItem>())
        item->GetNode().SetActive(false);
}

} // namespace Gameplay
