/*
 * Exercises the spawner against a small world of recipients, some of them occupied or unwilling to
 * take its type. The recipients are made first, one may be given an item by hand, and the spawner
 * is then built over them. What a spawn did is read back mainly from the recipients: who holds
 * what, and where the new item sits in the scene.
 */
#include "model/item_carrying/CarryableItemSpawner.h"

#include "SpawnWorld.h"
#include "engine/core/Errors.h"

#include <gtest/gtest.h>

using namespace ItemCarryingTests;
using Model::ItemCarrying::CarryableItemOnDemandSpawner;
using Model::ItemCarrying::CarryableItemSpawner;
using Model::ItemCarrying::StackSpawner;

TEST(CarryableItemSpawner, CanSpawnCountsTheFreeRecipientsThatTakeTheType)
{
    SpawnWorld w;
    auto recipients = w.Recipients(4, {1});
    recipients[2]->AcceptItem(w.world.MakeItem("earlier"));
    auto& spawner = w.MakeSpawner(recipients);

    struct Case {
        int amount;
        bool expected;
    };
    // Recipient 1 refuses the type and 2 is occupied, so 0 and 3 are left of the four: 2 fits, 3
    // does not. Zero and negative amounts ask for nothing and always fit.
    for (const Case c : {Case{-3, true}, Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(spawner.CanSpawn(c.amount), c.expected);
    }
    EXPECT_EQ(w.items.made, 0) << "asking creates nothing";
}

TEST(CarryableItemSpawner, SpawnFillsFreeRecipientsInOrderUpToTheAmount)
{
    struct Case {
        int amount;
        std::vector<std::string> held;
    };
    // Recipients 0, 3 and 4 are free. The number in a name counts creations, so a skipped
    // recipient uses none up.
    const Case cases[] = {
        {1, {"corpse 1", "-", "earlier", "-", "-"}},
        {2, {"corpse 1", "-", "earlier", "corpse 2", "-"}},
        {5, {"corpse 1", "-", "earlier", "corpse 2", "corpse 3"}}, // fewer free than asked: those there are
        {0, {"corpse 1", "-", "earlier", "corpse 2", "corpse 3"}},
        {-1, {"corpse 1", "-", "earlier", "corpse 2", "corpse 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        SpawnWorld w;
        auto recipients = w.Recipients(5, {1});
        recipients[2]->AcceptItem(w.world.MakeItem("earlier"));
        auto& spawner = w.MakeSpawner(recipients);
        spawner.Spawn(c.amount);
        EXPECT_EQ(SpawnWorld::Held(recipients), c.held);
    }
}

TEST(CarryableItemSpawner, ASpawnedItemComesFromThePoolUnderTheSpawnerAndBelongsToItsSlot)
{
    SpawnWorld w;
    auto recipients = w.Recipients(1);
    auto& spawner = w.MakeSpawner(recipients);
    // At a parent scale of 1 the LossyScale check below would pass even if the item simply
    // inherited it.
    spawner.GetNode().SetLocalScale({2, 2, 2});
    EXPECT_TRUE(spawner.AllSlotsEmpty());
    EXPECT_TRUE(spawner.Enabled());

    spawner.Spawn(1);
    CarryableItem& item = *recipients[0]->Item();
    EXPECT_EQ(item.CurrentSlot(), recipients[0].Get());
    EXPECT_EQ(item.GetNode().Parent(), &spawner.GetNode());
    EXPECT_TRUE(item.GetNode().ActiveInHierarchy());
    EXPECT_EQ(item.GetNode().LossyScale(), Engine::Vec3(1));
    EXPECT_FALSE(spawner.AllSlotsEmpty());
}
