/*
 * Builds the object graph that hands out item instances and makes it available for injection. The
 * factory comes first because the pools keep using it, then a root node with the pooling system,
 * then one pool per settings row under that root. The system is bound in the container only after
 * it has received its pools.
 */
#include "persistence/settings/PoolingInstaller.h"

#include "engine/core/Enum.h"
#include "engine/inject/Container.h"
#include "engine/scene/Scene.h"
#include "model/item_carrying/CarryableItemOnDemandSpawner.h"
#include "model/item_carrying/CarryableItemSpawner.h"
#include "model/prefab_management/ObjectsFactory.h"
#include "model/prefab_management/PoolingSystem.h"
#include "model/prefab_management/PrefabInstancePoolWithFactory.h"
#include "persistence/settings/CarryableItemsSettings.h"

#include <memory>

namespace Persistence::Settings {

using Model::Prefab_management::PrefabInstancePoolWithFactory;
using Model::Prefab_management::PrefabInstanceStack;

// Pools make their instances through the factory, since item templates carry view models and views that may
// have injected fields of their own.
PoolingSystem& PoolingInstaller::Install(const CarryableItemsSettings& settings, Engine::Container& container,
                                         Engine::Scene& scene)
{
    auto& factory = container.Emplace<ObjectsFactory>(container);
    Engine::Node& root = scene.CreateNode("Pooling system");
    auto& poolingSystem = root.AddComponent<PoolingSystem>();

    auto pools = std::make_shared<PoolingSystem::ObjectPools>();
    for (const CarryableItemIDPrefabPair& row : settings.Data) {
        // The pool's holding node is a child of the root and takes its name from the item type, as
        // in "Corpse pool".
        Engine::Node& handle = scene.CreateNode(Engine::EnumName(row.Key) + " pool", &root);
        (*pools)[row.Key] = std::make_shared<PrefabInstancePoolWithFactory>(std::make_shared<PrefabInstanceStack>(),
                                                                            row.Prefab, handle, factory);
    }
    poolingSystem.Initialize(nullptr, pools);

    container.Bind<PoolingSystem>(poolingSystem);
    // Names the member that receives the bound system in each of the two spawner types.
    container.Declare(&Model::ItemCarrying::CarryableItemSpawner::poolingSystem, "poolingSystem");
    container.Declare(&Model::ItemCarrying::CarryableItemOnDemandSpawner::poolingSystem, "poolingSystem");
    return poolingSystem;
}

} // namespace Persistence::Settings
