/*
 * Asks each slot about the pool's template item first, so an instance leaves the pool only once a
 * slot is known to take its type.
 */
#include "model/item_carrying/CarryableItemOnDemandSpawner.h"

#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/SpawnFromPool.h"
#include "model/prefab_management/PoolingSystem.h"

namespace Model::ItemCarrying {

namespace {
constexpr const char* Tag = "[CarryableItemOnDemandSpawner]";
}

void CarryableItemOnDemandSpawner::Spawn(ECarryable itemType)
{
    auto& pool = PoolFor(*poolingSystem, itemType, Tag);
    CarryableItem& templateItem = TemplateItemOf(pool, Tag);
    for (const auto& recepient : recepients) {
        CarryableItemSlot* slot = recepient.Get();
        if (!slot || slot->Occupied() || !slot->CanAccept(templateItem))
            continue;
        // AcceptItem throws on a filled slot or a refused type; the checks above keep both from
        // reaching it.
        slot->AcceptItem(TakeItem(pool, GetNode(), Tag));
        return;
    }
}

} // namespace Model::ItemCarrying
