/*
 * Builds a pooling system inside a test's scene whose single pool, keyed by ECarryable::Corpse,
 * hands out carryable corpses. The template's lambda makes and names each node, the pool pops them
 * under a parent the test gives, and idle ones are looked for under the "Pool" node. The scene is
 * held by reference, so it must outlive this struct.
 */
#pragma once

#include "ItemCarryingWorld.h"
#include "engine/scene/ObjectTemplate.h"
#include "model/prefab_management/PoolingSystem.h"
#include "model/prefab_management/PrefabInstancePool.h"

#include <memory>
#include <string>

namespace ItemCarryingTests {

// A pooling system with one pool of corpses, numbered "corpse 1", "corpse 2", ... in the order they are made.
struct PooledItems {
    Engine::Scene& scene;
    Engine::Node& handle;
    int made = 0;
    // Sits after made and handle and before pool because members are initialised in declaration
    // order: the lambda counts in made, and building the pool takes corpse and handle.
    Engine::ObjectTemplate corpse;
    std::shared_ptr<Model::Prefab_management::PrefabInstancePool> pool;
    PoolingSystem& system;

    explicit PooledItems(Engine::Scene& scene)
        : scene(scene), handle(scene.CreateNode("Pool")),
          corpse("Corpse",
                 [this](Engine::Scene& s, Engine::Node* parent) -> Engine::Node& {
                     Engine::Node& root = s.CreateNode("corpse " + std::to_string(++made), parent);
                     root.AddComponent<CarryableItem>();
                     root.AddComponent<Model::Prefab_management::PrefabInstance>();
                     return root;
                 }),
          pool(std::make_shared<Model::Prefab_management::PrefabInstancePool>(
              std::make_shared<Model::Prefab_management::PrefabInstanceStack>(), corpse, handle)),
          system(scene.CreateNode("Pooling system").AddComponent<PoolingSystem>())
    {
        auto pools = std::make_shared<PoolingSystem::ObjectPools>();
        (*pools)[ECarryable::Corpse] = pool;
        system.Initialize(nullptr, pools);
        // The template's own copy counts as made; instances are numbered from 1.
        corpse.Root();
        made = 0;
    }

    CarryableItem& Take(Engine::Node& parent) { return *pool->Pop(parent).GetComponent<CarryableItem>(); }
    std::size_t Idle() const { return handle.ChildCount(); }
    bool IsIdle(const CarryableItem& item) const
    {
        // Being inactive is not enough: the item must also be a direct child of the pool's own
        // node.
        return item.GetNode().Parent() == &handle && !item.GetNode().ActiveSelf();
    }
};

} // namespace ItemCarryingTests
