/*
 * Holds the canvas pool and the dictionary of item pools for others to look up. Because the
 * dictionary is shared, a pool that another holder adds after Initialize is found too.
 */
#include "model/prefab_management/PoolingSystem.h"

#include "engine/core/Errors.h"

void PoolingSystem::Initialize(std::shared_ptr<Model::Prefab_management::CanvasObjectPool> canvasPool,
                               std::shared_ptr<ObjectPools> objectPools)
{
    canvasObjectPool = std::move(canvasPool);
    _objectPools = std::move(objectPools);
}

Model::Prefab_management::Abstract::IPrefabInstancePool* PoolingSystem::Get(
    Model::ItemCarrying::ECarryable itemType) const
{
    // Asked before the composition ran: a start-up order fault, not a missing pool.
    if (!_objectPools)
        throw Engine::InvalidOperationException("[PoolingSystem] NOT INITIALIZED BEFORE FIRST USE");
    // Looked up with find, since operator[] would insert an empty entry for an unknown item type
    // into the shared dictionary.
    auto found = _objectPools->find(itemType);
    return found == _objectPools->end() ? nullptr : found->second.get();
}
