#pragma once

#include "engine/scene/Component.h"
#include "model/item_carrying/ECarryable.h"
#include "model/prefab_management/CanvasObjectPool.h"
#include "model/prefab_management/abstract/IPrefabInstancePool.h"

#include <memory>
#include <unordered_map>

// Finds the pool of an item type. Initialize must run before any slot or spawner starts.
class PoolingSystem : public Engine::Component {
public:
    using ObjectPools = std::unordered_map<Model::ItemCarrying::ECarryable,
                                           std::shared_ptr<Model::Prefab_management::Abstract::IPrefabInstancePool>,
                                           Model::ItemCarrying::ECarryableComparer,
                                           Model::ItemCarrying::ECarryableComparer>;

    // Replaces whatever was stored; the dictionary is shared, not copied.
    void Initialize(std::shared_ptr<Model::Prefab_management::CanvasObjectPool> canvasObjectPool,
                    std::shared_ptr<ObjectPools> objectPools);

    // None for an item type without a pool, quietly.
    Model::Prefab_management::Abstract::IPrefabInstancePool* Get(Model::ItemCarrying::ECarryable itemType) const;

    Model::Prefab_management::CanvasObjectPool* CanvasObjectPool() const { return canvasObjectPool.get(); }

private:
    std::shared_ptr<Model::Prefab_management::CanvasObjectPool> canvasObjectPool;
    std::shared_ptr<ObjectPools> _objectPools;
};
