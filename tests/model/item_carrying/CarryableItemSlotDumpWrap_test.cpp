/*
 * Checks that CarryableItemSlotDumpWrap turns an ordinary slot into a sink: when the item in the
 * slot reports its arrival, the wrapper frees the slot and the item goes back to its pool. The
 * tests accept an item and then call Placed on it, and also cover an arrival reported while
 * AcceptItem is still running. An inactive wrapper has to leave arrivals alone, and one switched
 * on again has to handle each of them once.
 */
#include "model/item_carrying/CarryableItemSlotDumpWrap.h"

#include "ItemCarryingWorld.h"
#include "PooledItems.h"

#include <gtest/gtest.h>

using namespace ItemCarryingTests;
using Model::ItemCarrying::CarryableItemSlotDumpWrap;

namespace {

// A slot that sinks what arrives in it, with its events recorded.
struct SinkWorld {
    Recorder recorder; // outlives the scene
    ItemCarryingWorld world;
    PooledItems items{world.scene};
    CarryableItemSlot& slot = world.MakeSlot("hole");
    // Members are initialised in this order, and AddWrap needs the slot above to exist already.
    CarryableItemSlotDumpWrap& wrap = AddWrap();

    CarryableItemSlotDumpWrap& AddWrap()
    {
        auto setup = world.scene.BeginSetup();
        auto& added = slot.GetNode().AddComponent<CarryableItemSlotDumpWrap>();
        added._carryableItemSlot = &slot;
        return added;
    }

    SinkWorld()
    {
        // The step comes before the recorder subscribes, so the wrapper hears of an arrival first;
        // that is why freed is logged ahead of placed.
        world.Step();
        recorder.Follow(slot);
    }
};

} // namespace

TEST(CarryableItemSlotDumpWrap, AnArrivedItemIsFreedAndPooledAtOnce)
{
    SinkWorld w;
    CarryableItem& item = w.items.Take(w.slot.GetNode());
    w.slot.AcceptItem(item);
    w.recorder.Take();

    item.Placed();
    EXPECT_EQ(w.recorder.Take(), (std::vector<std::string>{"hole freed:corpse 1", "hole placed:corpse 1"}));
    EXPECT_FALSE(w.slot.Occupied());
    EXPECT_TRUE(w.items.IsIdle(item));
}

// Subscribed again at every activation, the wrapper would free the item twice and the second free would throw.
TEST(CarryableItemSlotDumpWrap, AWrapperActivatedAgainHandlesEachArrivalOnce)
{
    SinkWorld w;
    for (int i = 0; i < 2; ++i) {
        w.wrap.GetNode().SetActive(false);
        w.wrap.GetNode().SetActive(true);
    }
    EXPECT_EQ(w.slot.OnItemPlaced().Count(), 2u) << "the wrapper and the recorder";
    CarryableItem& item = w.items.Take(w.world.scene.Root(0));
    w.slot.AcceptItem(item);

    EXPECT_NO_THROW(item.Placed());
    EXPECT_FALSE(w.slot.Occupied());
    EXPECT_TRUE(w.items.IsIdle(item));

    CarryableItem& again = w.items.Take(w.world.scene.Root(0));
    // Getting the same object back makes state left over from its first arrival show up in the
    // checks below.
    ASSERT_EQ(&again, &item);
    w.slot.AcceptItem(again);
    EXPECT_TRUE(w.slot.Occupied()) << "the same instance, spawned again, waits for its own arrival";
    again.Placed();
    EXPECT_FALSE(w.slot.Occupied());

    w.wrap.GetNode().SetActive(false);
    CarryableItem& kept = w.items.Take(w.world.scene.Root(0));
    w.slot.AcceptItem(kept);
    kept.Placed();
    EXPECT_TRUE(w.slot.Occupied()) << "an inactive wrapper leaves the slot alone";
}

// A view that reports at once does so from inside AcceptItem, before the slot holds the item.
TEST(CarryableItemSlotDumpWrap, AnArrivalReportedInsideTheAcceptIsHandledOnceTheSlotHoldsTheItem)
{
    SinkWorld w;
    CarryableItem& item = w.items.Take(w.world.scene.Root(0));
    item.OnCurrentSlotChanged.Add(Engine::Delegate<ISlot*>::Lambda(&w.recorder, [&item](ISlot* slot) {
        if (slot)
            item.Placed();
    }));

    EXPECT_NO_THROW(w.slot.AcceptItem(item));
    // Placed comes first because it is raised from inside the accept. The freeing waits until the
    // slot holds the item, yet still precedes the recorder's accepted line.
    EXPECT_EQ(w.recorder.Take(), (std::vector<std::string>{"hole placed:corpse 1", "hole freed:corpse 1",
                                                           "hole accepted:corpse 1"}));
    EXPECT_FALSE(w.slot.Occupied());
    EXPECT_TRUE(w.items.IsIdle(item));
}
