/*
 * Checks the lookup from item type to pool: Initialize must come first, it keeps the caller's
 * dictionary by shared ownership, and a type without an entry yields null.
 */
#include "model/prefab_management/PoolingSystem.h"

#include "PoolWorld.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using Model::ItemCarrying::ECarryable;

TEST(PoolingSystem, GetFindsThePoolOfAnItemTypeInTheSharedDictionary)
{
    PoolTests::PoolWorld world;
    auto& system = world.scene.CreateNode("Pools").AddComponent<PoolingSystem>();
    auto pools = std::make_shared<PoolingSystem::ObjectPools>();
    // This pool has a stack of its own and is only compared by address; nothing is popped from it.
    auto corpsePool = std::make_shared<Model::Prefab_management::PrefabInstancePool>(
        std::make_shared<Model::Prefab_management::PrefabInstanceStack>(), world.corpse, world.handle);

    // Starts before Initialize, so the empty log covers both that call and the lookup that finds
    // nothing.
    Engine::ScopedLogCapture log;
    system.Initialize(nullptr, pools);
    EXPECT_EQ(system.Get(ECarryable::Corpse), nullptr);
    EXPECT_TRUE(log.Lines().empty()) << "an unregistered type is answered quietly";

    (*pools)[ECarryable::Corpse] = corpsePool;
    EXPECT_EQ(system.Get(ECarryable::Corpse), corpsePool.get()) << "the dictionary is stored, not a copy";
    EXPECT_EQ(system.CanvasObjectPool(), nullptr);

    system.Initialize(nullptr, std::make_shared<PoolingSystem::ObjectPools>());
    EXPECT_EQ(system.Get(ECarryable::Corpse), nullptr) << "Initialize replaces what was stored";
}

TEST(PoolingSystem, GetBeforeInitializeIsAStartUpOrderFault)
{
    Engine::Scene scene;
    auto& system = scene.CreateNode("Pools").AddComponent<PoolingSystem>();
    try {
        system.Get(ECarryable::Corpse);
        // Reached only when Get returns normally. FAIL records the failure and leaves the test
        // without throwing, so the handler cannot swallow it.
        FAIL() << "expected an exception";
    } catch (const Engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "[PoolingSystem] NOT INITIALIZED BEFORE FIRST USE");
    }
}
