/*
 * Drives a CarryableDetector by calling its contact methods directly. Touching a filled world slot
 * moves its item to the carrier's stack, a loose item is picked up, and contact with another
 * detector can hand items over. The stack has to be initialised by a world step before contacts
 * have any effect, so the tests step the world first. The recorder logs changes of the in-range
 * property, while the contents of the stacks show what was carried.
 */
#include "model/item_carrying/CarryableDetector.h"

#include "ItemCarryingWorld.h"

#include <gtest/gtest.h>

using namespace ItemCarryingTests;

namespace {

// A player with a stack of `slots`, its trigger volume, and world slots with colliders to touch.
class CarryableDetectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two slots are enough to fill the stack and still offer a third item that finds no room.
        player = &world.MakeCarrier("player", 2);
        detector = &world.MakeDetector(*player);
        auto property =
            std::dynamic_pointer_cast<Model::Observable::IObservableProperty<bool>>(detector->AnySlotInRange());
        // The property reports changes, so further contacts while a slot is already in range add
        // no line to the log.
        property->OnValueChanged().Add(Engine::Delegate<bool>::Lambda(
            &recorder, [this](bool v) { recorder.Note(std::string("in range:") + (v ? "true" : "false")); }));
    }

    // A slot in the world with a collider, holding an item named after it when filled.
    Engine::Collider& WorldSlot(const std::string& name, bool filled)
    {
        CarryableItemSlot& slot = world.MakeSlot(name);
        if (filled)
            slot.AcceptItem(world.MakeItem(name + " item"));
        return ItemCarryingWorld::AddCollider(slot);
    }
    static CarryableItemSlot& SlotOn(Engine::Collider& collider)
    {
        return *collider.GetNode().GetComponent<CarryableItemSlot>();
    }
    std::vector<std::string> Carried() { return ItemCarryingWorld::Contents(player->Stack()); }

    // Declared before the world and so destroyed after it, because handlers living in the scene
    // call into it.
    Recorder recorder;
    ItemCarryingWorld world;
    ItemCarrier* player = nullptr;
    CarryableDetector* detector = nullptr;
};

} // namespace

TEST_F(CarryableDetectorTest, ContactsBeforeTheStackIsInitialisedAreIgnored)
{
    Engine::Collider& slot = WorldSlot("a", true);
    detector->OnContactEnter(slot);
    detector->OnContactStay(slot);
    detector->OnContactExit(slot);
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_TRUE(SlotOn(slot).Occupied());

    world.Step();
    // The early contacts left no trace, so after initialisation a plain stay is enough to record
    // the slot and take its item; no new enter is needed.
    detector->OnContactStay(slot);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"in range:true"});
    EXPECT_EQ(Carried(), (std::vector<std::string>{"a item", "-"}));
}

TEST_F(CarryableDetectorTest, OccupiedSlotsGiveOneItemPerContactInReportOrderWhileThereIsRoom)
{
    world.Step();
    Engine::Collider& a = WorldSlot("a", true);
    Engine::Collider& b = WorldSlot("b", true);
    Engine::Collider& c = WorldSlot("c", true);
    detector->OnContactEnter(b);
    detector->OnContactEnter(a);
    detector->OnContactEnter(c);
    detector->OnContactStay(c);

    // The two places are filled in touch order, b and then a. Slot c meets a full stack and keeps
    // its item even when the contact goes on.
    EXPECT_EQ(Carried(), (std::vector<std::string>{"b item", "a item"}));
    EXPECT_TRUE(SlotOn(c).Occupied());
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"in range:true"});
}

TEST_F(CarryableDetectorTest, SlotsStayRecordedUntilTheirCollidersLeave)
{
    world.Step();
    Engine::Collider& empty = WorldSlot("empty", false);
    Engine::Collider& a = WorldSlot("a", true);
    Engine::Collider& b = WorldSlot("b", true);

    detector->OnContactEnter(empty); // empty when touched: not recorded
    detector->OnContactExit(empty);
    EXPECT_TRUE(recorder.Take().empty());

    detector->OnContactEnter(a); // recorded, then emptied by the grab
    detector->OnContactEnter(b);
    // Slot a is empty by now but still recorded. With b recorded as well, the property stays true
    // until b leaves too.
    detector->OnContactExit(a);
    detector->OnContactStay(b);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"in range:true"});
    detector->OnContactExit(b);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"in range:false"});

    SlotOn(empty).AcceptItem(world.MakeItem("late"));
    detector->OnContactEnter(empty);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"in range:true"}); // recorded on a later contact
}

TEST_F(CarryableDetectorTest, DisabledDetectorFollowsSlotsInRangeAndMovesNothing)
{
    world.Step();
    // Disabling stops the grabbing only: slot a still enters and leaves the range, so both changes
    // are logged, while its item and the loose one stay where they are.
    detector->SetEnabled(false);
    Engine::Collider& a = WorldSlot("a", true);
    CarryableItem& loose = world.MakeItem("loose");
    Engine::Collider& looseCollider = ItemCarryingWorld::AddCollider(loose);

    detector->OnContactEnter(a);
    detector->OnContactStay(a);
    detector->OnContactEnter(looseCollider);
    detector->OnContactExit(a);

    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"in range:true", "in range:false"}));
    EXPECT_TRUE(SlotOn(a).Occupied());
    EXPECT_EQ(Carried(), (std::vector<std::string>{"-", "-"}));
}

TEST_F(CarryableDetectorTest, LooseItemsAreGrabbedOnlyWhenTheyLieInNoPlace)
{
    world.Step();
    CarryableItem& loose = world.MakeItem("loose");
    CarryableItem& placed = world.MakeItem("placed");
    world.MakeSlot("elsewhere").AcceptItem(placed);
    // A node with both a slot and a loose item counts as a slot, here an empty one.
    CarryableItemSlot& slotWithItem = world.MakeSlot("slot with item");
    slotWithItem.GetNode().AddComponent<CarryableItem>();
    Engine::Collider& both = ItemCarryingWorld::AddCollider(slotWithItem);

    detector->OnContactEnter(ItemCarryingWorld::AddCollider(placed));
    detector->OnContactEnter(both);
    EXPECT_EQ(Carried(), (std::vector<std::string>{"-", "-"}));

    detector->OnContactEnter(ItemCarryingWorld::AddCollider(loose));
    EXPECT_EQ(Carried(), (std::vector<std::string>{"loose", "-"}));
    // A loose item is not a slot and an empty slot is not recorded, so the property never changes
    // here.
    EXPECT_TRUE(recorder.Take().empty());
}

TEST(CarryableDetectorHandOver, OnlyTheGiversListOfKindsDecides)
{
    struct Case {
        const char* name;
        std::vector<ECarrierType> giverList;
        std::vector<ECarrierType> receiverList;
        bool receiverEnabled;
        std::vector<std::string> giverAfter;
        std::vector<std::string> receiverAfter;
    };
    const std::vector<std::string> untouchedGiver{"item0", "item1", "item2"};
    // In the first two rows the receiver's list is empty and items still pass. In the third the
    // receiver lists the giver's kind and gets nothing, because the giver lists PLAYER and not the
    // wagon's kind.
    const Case cases[] = {
        {"listed kind, top-most items to the smaller stack", {ECarrierType::WAGON}, {}, true,
         {"item0", "-", "-"}, {"item2", "item1"}},
        {"receiver disabled makes no difference", {ECarrierType::WAGON}, {}, false, {"item0", "-", "-"},
         {"item2", "item1"}},
        {"kind not listed", {ECarrierType::PLAYER}, {ECarrierType::PLAYER}, true, untouchedGiver, {"-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemCarryingWorld world;
        ItemCarrier& player = world.MakeCarrier("player", 3);
        ItemCarrier& wagon = world.MakeCarrier("wagon", 2, ECarrierType::WAGON);
        CarryableDetector& playerTrigger = world.MakeDetector(player, c.giverList);
        CarryableDetector& wagonTrigger = world.MakeDetector(wagon, c.receiverList);
        wagonTrigger.SetEnabled(c.receiverEnabled);
        // Both stacks are initialised here, before the first item is grabbed and the triggers
        // meet.
        world.Step();
        for (int i = 0; i < 3; ++i)
            player.Stack().GrabItem(world.MakeItem("item" + std::to_string(i)));

        // Items leave from the top: item2 lands in the wagon's slot 0 and item1 in slot 1. With
        // both places taken, item0 stays behind.
        playerTrigger.OnContactEnter(ItemCarryingWorld::ColliderOf(wagonTrigger));

        EXPECT_EQ(ItemCarryingWorld::Contents(player.Stack()), c.giverAfter);
        EXPECT_EQ(ItemCarryingWorld::Contents(wagon.Stack()), c.receiverAfter);
    }
}
