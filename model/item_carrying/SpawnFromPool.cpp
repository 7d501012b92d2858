/*
 * Gets a carryable item from an item type in separate steps: the type selects a pool, the pool's
 * template can be questioned without taking anything, and only TakeItem pops an instance. Each
 * step returns a reference or throws Engine::InvalidOperationException whose text starts with the
 * caller's tag, so a missing pool or component stops at the step that found it and callers have no
 * null to test.
 */
#include "model/item_carrying/SpawnFromPool.h"

#include "engine/core/Errors.h"
#include "engine/scene/Node.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/prefab_management/PoolingSystem.h"
#include "model/prefab_management/PrefabInstance.h"

#include <string>

namespace Model::ItemCarrying {

Prefab_management::Abstract::IPrefabInstancePool& PoolFor(const PoolingSystem& poolingSystem, ECarryable itemType,
                                                          const char* tag)
{
    auto* pool = poolingSystem.Get(itemType);
    if (!pool)
        throw Engine::InvalidOperationException(std::string(tag) + " NO POOL FOR ITEM TYPE " +
                                                Engine::EnumName(itemType));
    return *pool;
}

CarryableItem& TemplateItemOf(Prefab_management::Abstract::IPrefabInstancePool& pool, const char* tag)
{
    // Looks at the template and not at an instance, so asking leaves the pool's stock as it was.
    auto* item = pool.Prefab().Root().GetComponent<CarryableItem>();
    if (!item)
        throw Engine::InvalidOperationException(std::string(tag) + " TEMPLATE " + pool.Prefab().Name() +
                                                " HAS NO CarryableItem ON ITS ROOT");
    return *item;
}

CarryableItem& TakeItem(Prefab_management::Abstract::IPrefabInstancePool& pool, Engine::Node& parent,
                        const char* tag)
{
    Prefab_management::PrefabInstance& instance = pool.Pop(parent);
    auto* item = instance.GetComponent<CarryableItem>();
    if (!item)
        throw Engine::InvalidOperationException(std::string(tag) + " TEMPLATE " + pool.Prefab().Name() +
                                                " HAS NO CarryableItem ON ITS ROOT");
    return *item;
}

} // namespace Model::ItemCarrying
