/*
 * Checks that CarryableItemOnDemandSpawner answers a Spawn call with at most one pooled item,
 * placed in the first recipient that is free and takes the type. When no recipient qualifies the
 * pool is left untouched, and a type with no pool behind it ends in an exception.
 */
#include "model/item_carrying/CarryableItemOnDemandSpawner.h"

#include "SpawnWorld.h"
#include "engine/core/Errors.h"

#include <gtest/gtest.h>

using namespace ItemCarryingTests;
using Model::ItemCarrying::CarryableItemOnDemandSpawner;
using Model::ItemCarrying::CarryableItemSpawner;
using Model::ItemCarrying::StackSpawner;

TEST(CarryableItemOnDemandSpawner, PutsOneItemIntoTheFirstFreeRecipientThatTakesTheType)
{
    SpawnWorld w;
    // Recipient 0 stays empty through all three calls, so being free is not enough: it is passed
    // over for both corpses.
    auto recipients = w.Recipients(3, {0});
    Engine::Node& node = w.world.scene.CreateNode("pit");
    CarryableItemOnDemandSpawner* spawner;
    {
        auto setup = w.world.scene.BeginSetup();
        spawner = &node.AddComponent<CarryableItemOnDemandSpawner>();
        spawner->recepients = recipients;
    }

    spawner->Spawn(ECarryable::Corpse);
    EXPECT_EQ(SpawnWorld::Held(recipients), (std::vector<std::string>{"-", "corpse 1", "-"}));
    // The new item hangs under the spawner's node, not under the recipient that holds it.
    EXPECT_EQ(recipients[1]->Item()->GetNode().Parent(), &node);

    spawner->Spawn(ECarryable::Corpse);
    const std::size_t idle = w.items.Idle();
    spawner->Spawn(ECarryable::Corpse);
    EXPECT_EQ(SpawnWorld::Held(recipients), (std::vector<std::string>{"-", "corpse 1", "corpse 2"}));
    EXPECT_EQ(w.items.made, 2) << "with no free recipient nothing is taken from the pool";
    EXPECT_EQ(w.items.Idle(), idle);
}

TEST(CarryableItemOnDemandSpawner, AnItemTypeWithoutAPoolIsAWiringFault)
{
    SpawnWorld w;
    // Sets the pooling system up again with an empty set of pools, so the lookup for Corpse finds
    // nothing.
    w.items.system.Initialize(nullptr, std::make_shared<PoolingSystem::ObjectPools>());
    CarryableItemOnDemandSpawner* spawner;
    {
        auto setup = w.world.scene.BeginSetup();
        spawner = &w.world.scene.CreateNode("pit").AddComponent<CarryableItemOnDemandSpawner>();
        spawner->recepients = w.Recipients(1);
    }
    try {
        spawner->Spawn(ECarryable::Corpse);
        FAIL() << "expected an exception";
    } catch (const Engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "[CarryableItemOnDemandSpawner] NO POOL FOR ITEM TYPE Corpse");
    }
}
