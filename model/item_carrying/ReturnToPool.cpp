/*
 * Sends an item back through its own PrefabInstance; it does not free the item's slot, so
 * ItemStack does that before calling.
 */
#include "model/item_carrying/ReturnToPool.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/prefab_management/PrefabInstance.h"

namespace Model::ItemCarrying {

void ReturnToPool(CarryableItem& item)
{
    if (auto* instance = item.GetComponent<Prefab_management::PrefabInstance>())
        instance->Push();
    else
        Engine::Log::Error("[PrefabInstance] INVALID POOL DEPENDENCY", &item);
}

} // namespace Model::ItemCarrying
