/*
 * Checks that a stack keeps its items as an unbroken run from the bottom slot up, and when it
 * announces changes. Tests put items in through GrabItem or directly into slots, then hand them
 * on, empty the stack or query it, and compare both the slot contents and the order of
 * notifications. A stack initialises once its slots have started, which usually takes one step of
 * the scene, so most tests step before they act. Items leave from the top, gaps are closed from
 * the lowest up by the top-most item, and a hand-over numbers the items it moves from zero.
 */
#include "model/item_carrying/ItemStack.h"

#include "ItemCarryingWorld.h"
#include "PooledItems.h"
#include "engine/core/Errors.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ItemCarryingTests;

namespace {

class ItemStackTest : public ::testing::Test {
protected:
    // An initialised stack holding items in its lowest `filled` slots.
    ItemStack& ReadyStack(const std::string& name, int slotCount, int filled)
    {
        // The step has to come before the grabs, since that is when the slots start and the stack
        // initialises. "item0" ends up at the bottom.
        ItemStack& stack = world.MakeStack(name, slotCount);
        world.Step();
        for (int i = 0; i < filled; ++i)
            EXPECT_TRUE(stack.GrabItem(world.MakeItem("item" + std::to_string(i))));
        return stack;
    }
    TestPlace& MakePlace()
    {
        return world.scene.CreateNode("place").AddComponent<TestPlace>();
    }
    // The slot must hold an item; an empty one would be dereferenced as null.
    CarryableItem& ItemIn(ItemStack& stack, int index) { return *ItemCarryingWorld::SlotOf(stack, index).Item(); }

    Recorder recorder; // outlives the scene and its teardown notifications
    ItemCarryingWorld world;
};

} // namespace

TEST_F(ItemStackTest, RestoredGapsCloseBeforeTheStackAnnouncesItself)
{
    ItemStack& stack = world.MakeStack("stack", 3);
    // Filled before the first step, as a restore does, leaving slot 1 empty.
    world.Fill(stack, {0, 2});
    recorder.Follow(stack, "stack");
    recorder.Follow(ItemCarryingWorld::SlotOf(stack, 1));
    recorder.Follow(ItemCarryingWorld::SlotOf(stack, 2));
    EXPECT_FALSE(stack.Initialized());

    world.Step();

    EXPECT_TRUE(stack.Initialized());
    // "item2" leaves slot 2 and enters slot 1 before the stack says it is initialised, so
    // listeners never see the gap. The two follow-up notifications come once, after the move.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"stack/2 freed:item2", "stack/1 accepted:item2",
                                                         "stack initialized", "stack modified"}));
    EXPECT_EQ(stack.ItemsInStack(), 2);
    // The run is already closed, so counting moves nothing and raises nothing.
    EXPECT_TRUE(recorder.Take().empty());
}

TEST_F(ItemStackTest, CompactionFillsEachGapLowestFirstWithTheTopMostItem)
{
    struct Case {
        int slots;
        std::initializer_list<int> filled;
        std::vector<std::string> expected;
        int itemsInStack;
    };
    // With {0, 2, 4} the lowest gap is slot 1 and takes "item4" from the top; slots 0 to 2 are
    // then full and "item2" stays where it is. With {1, 3} slot 0 takes "item3" and the work is
    // done, so the original order of the items is not kept.
    const Case cases[] = {
        {3, {0, 2}, {"item0", "item2", "-"}, 2},
        {5, {0, 2, 4}, {"item0", "item4", "item2", "-", "-"}, 3},
        {4, {1, 3}, {"item3", "item1", "-", "-"}, 2},
        {3, {2}, {"item2", "-", "-"}, 1},
        {2, {}, {"-", "-"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slots);
        ItemCarryingWorld caseWorld;
        ItemStack& stack = caseWorld.MakeStack("stack", c.slots);
        caseWorld.Fill(stack, c.filled);
        caseWorld.Step();
        EXPECT_EQ(ItemCarryingWorld::Contents(stack), c.expected);
        EXPECT_EQ(stack.ItemsInStack(), c.itemsInStack);
    }
}

TEST_F(ItemStackTest, StackCreatedAfterItsSlotsStartedInitialisesAtOnce)
{
    std::vector<Engine::Ref<CarryableItemSlot>> slots{&world.MakeSlot("a"), &world.MakeSlot("b")};
    // Put in the upper slot on purpose, so that initialising also has a gap to close.
    slots[1]->AcceptItem(world.MakeItem("item"));
    world.Step();

    auto setup = world.scene.BeginSetup();
    auto& stack = world.scene.CreateNode("stack").AddComponent<ItemStack>();
    stack.slots = slots;
    recorder.Follow(stack, "stack");
    // Nothing is left to wait for, as both slots have started, so the stack initialises inside
    // Finish and needs no step.
    setup.Finish();

    EXPECT_TRUE(stack.Initialized());
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"stack initialized", "stack modified"}));
    // The item has moved from "b" down to "a" by the time the stack is ready.
    EXPECT_EQ(slots[0]->Item()->GetNode().Name(), "item");
}

TEST_F(ItemStackTest, StackDestroyedBeforeItsSlotsStartIsNotCalled)
{
    auto& slot = world.MakeSlot("a");
    Engine::Node* stackNode = nullptr;
    {
        auto setup = world.scene.BeginSetup();
        stackNode = &world.scene.CreateNode("stack");
        stackNode->AddComponent<ItemStack>().slots = {&slot};
    }
    // The stack is still waiting for its slot at this point. Its handler has to go with it, or the
    // slot's event in the next step would call a destroyed object.
    world.scene.DestroyImmediate(*stackNode);
    world.Step(); // the slot starts and raises its event
    EXPECT_TRUE(slot.Initialized());
    EXPECT_EQ(slot.OnInitializied().Count(), 0u);
}

TEST_F(ItemStackTest, ItemsPutInFromOutsideJoinTheRunWithOneModifiedPerSlot)
{
    struct Case {
        const char* name;
        std::function<void(ItemStack&, CarryableItem&)> query;
        int modified;
    };
    // Two items were put in behind the stack's back, so the first call of any kind notices two
    // changed slots and raises the event twice. GrabItem adds a third for the item it takes
    // itself.
    const Case cases[] = {
        {"HasItems", [](ItemStack& s, CarryableItem&) { EXPECT_TRUE(s.HasItems()); }, 2},
        {"NotFull", [](ItemStack& s, CarryableItem&) { EXPECT_TRUE(s.NotFull()); }, 2},
        {"ItemsInStack", [](ItemStack& s, CarryableItem&) { EXPECT_EQ(s.ItemsInStack(), 2); }, 2},
        {"CanGrabItem", [](ItemStack& s, CarryableItem& i) { EXPECT_TRUE(s.CanGrabItem(i)); }, 2},
        {"GrabItem", [](ItemStack& s, CarryableItem& i) { EXPECT_TRUE(s.GrabItem(i)); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemCarryingWorld caseWorld;
        Recorder log;
        ItemStack& stack = caseWorld.MakeStack("stack", 4);
        caseWorld.Step();
        caseWorld.Fill(stack, {0, 1}, "outside");
        // Subscribed after the filling, so the recorded notifications come from the query.
        log.Follow(stack, "stack");
        c.query(stack, caseWorld.MakeItem("loose"));
        EXPECT_EQ(log.Take(), std::vector<std::string>(c.modified, "stack modified"));
    }
}

TEST_F(ItemStackTest, GrabItemFreesTheItemFromItsPlaceThenAnnouncesTheChange)
{
    ItemStack& stack = ReadyStack("stack", 2, 1);
    auto& source = world.MakeSlot("source");
    auto& item = world.MakeItem("x");
    source.AcceptItem(item);
    recorder.Follow(source);
    recorder.Follow(ItemCarryingWorld::SlotOf(stack, 1));
    recorder.Follow(stack, "stack");

    EXPECT_TRUE(stack.CanGrabItem(item));
    EXPECT_TRUE(stack.GrabItem(item));
    // The old place lets go first, then the slot accepts, and the stack speaks last, when the item
    // is settled.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"source freed:x", "stack/1 accepted:x", "stack modified"}));
    EXPECT_EQ(stack.ItemsInStack(), 2);
}

TEST_F(ItemStackTest, FullStackRefusesAndGrabThrowsBeforeAnythingChanges)
{
    ItemStack& stack = ReadyStack("stack", 2, 2);
    auto& source = world.MakeSlot("source");
    auto& item = world.MakeItem("x");
    source.AcceptItem(item);
    recorder.Follow(source);
    recorder.Follow(stack, "stack");

    EXPECT_FALSE(stack.CanGrabItem(item));
    // Asking a full stack returns false, but grabbing without asking throws. The exception is
    // caught by hand so that its text can be compared as well.
    try {
        stack.GrabItem(item);
        ADD_FAILURE() << "no exception";
    } catch (const Engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "[ItemStack] CANNOT CARRY ANYMORE");
    }
    // The check for room comes before anything is freed, so neither the source nor the stack has
    // raised an event.
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_EQ(item.CurrentSlot(), &source);
}

// Grabbed without asking first, the item used to be freed from its place before the refusing slot threw: it
// then belonged nowhere, and a saving place lost its entry.
TEST_F(ItemStackTest, GrabIntoASlotThatRefusesTheItemLeavesEverythingAsItWas)
{
    ItemStack* stack = nullptr;
    {
        auto setup = world.scene.BeginSetup();
        Engine::Node& root = world.scene.CreateNode("picky");
        stack = &root.AddComponent<ItemStack>();
        auto& slot = world.scene.CreateNode("picky/0", &root).AddComponent<CarryableItemSlot>();
        stack->slots.emplace_back(&slot); // takes no type at all
    }
    world.Step();
    auto& source = world.MakeSlot("source");
    auto& item = world.MakeItem("x");
    source.AcceptItem(item);
    recorder.Follow(source);
    recorder.Follow(*stack, "stack");

    EXPECT_FALSE(stack->CanGrabItem(item));
    // The stack has room, so this is not the full-stack exception: a slot that refuses the item
    // gives a plain false, and the item stays in its source.
    EXPECT_FALSE(stack->GrabItem(item));
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_EQ(item.CurrentSlot(), &source);
    EXPECT_EQ(source.Item(), &item);
    EXPECT_EQ(stack->ItemsInStack(), 0);
}

TEST_F(ItemStackTest, GiveAllItemsToASingleSlotMovesOnlyTheTopMostItem)
{
    ItemStack& stack = ReadyStack("stack", 3, 3);
    auto& target = world.MakeSlot("target");
    recorder.Follow(stack, "stack");

    // The target holds one item, so after taking "item2" it refuses the rest. That item was the
    // first handed over and carries number 0.
    stack.GiveAllItems(target);

    EXPECT_EQ(NameOf(*target.Item()), "item2");
    EXPECT_EQ(target.Item()->DelayIndex()->Value(), 0);
    EXPECT_EQ(ItemCarryingWorld::Contents(stack), (std::vector<std::string>{"item0", "item1", "-"}));
    // The giver announces the batch once, after it has finished.
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"stack modified"});
}

TEST_F(ItemStackTest, GiveAllItemsToAPlaceThatRefusesEverythingChangesNothing)
{
    ItemStack& stack = ReadyStack("stack", 3, 2);
    auto& target = world.MakeSlot("target", {});
    // An arbitrary mark that would be overwritten if refused items were numbered too.
    ItemIn(stack, 1).DelayIndex()->SetValue(7);
    recorder.Follow(stack, "stack");

    stack.GiveAllItems(target);

    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_EQ(ItemCarryingWorld::Contents(stack), (std::vector<std::string>{"item0", "item1", "-"}));
    EXPECT_EQ(ItemIn(stack, 1).DelayIndex()->Value(), 7);
}

TEST_F(ItemStackTest, RefusedTopItemKeepsItsNumberFreeAndFallsToTheBottom)
{
    ItemStack& stack = ReadyStack("stack", 5, 5);
    TestPlace& place = MakePlace();
    // Refusing the first item offered shows whether the batch carries on past it.
    CarryableItem& top = ItemIn(stack, 4);
    place.refused = {&top};
    top.DelayIndex()->SetValue(9);

    stack.GiveAllItems(place);

    // "item4" is offered first and refused, so it uses up no number: "item3" gets 0 and "item0"
    // gets 3. Slots 0 to 3 are then empty, and the refused item drops from slot 4 to slot 0 with
    // its old number 9.
    EXPECT_EQ(place.received, (std::vector<std::string>{"item3#0", "item2#1", "item1#2", "item0#3"}));
    EXPECT_EQ(ItemCarryingWorld::Contents(stack), (std::vector<std::string>{"item4", "-", "-", "-", "-"}));
    EXPECT_EQ(top.DelayIndex()->Value(), 9);
    EXPECT_EQ(stack.ItemsInStack(), 1);
}

TEST_F(ItemStackTest, PlaceThatFillsUpDuringTheBatchStopsReceiving)
{
    ItemStack& stack = ReadyStack("stack", 3, 3);
    TestPlace& place = MakePlace();
    // Room for two of the three items: "item2" and "item1" go, and when "item0" is offered the
    // place is full. The place is asked again for each item, not once for the batch.
    place.capacity = 2;

    stack.GiveAllItems(place);

    EXPECT_EQ(place.received, (std::vector<std::string>{"item2#0", "item1#1"}));
    EXPECT_EQ(ItemCarryingWorld::Contents(stack), (std::vector<std::string>{"item0", "-", "-"}));
    EXPECT_EQ(stack.ItemsInStack(), 1);
}

TEST_F(ItemStackTest, TryGiveAllItemsHandsTheTopMostItemsToAStackWithLessRoom)
{
    ItemStack& giver = ReadyStack("giver", 3, 3);
    ItemStack& receiver = world.MakeStack("receiver", 2);
    world.Step();
    recorder.Follow(giver, "giver");
    recorder.Follow(receiver, "receiver");

    giver.TryGiveAllItems(receiver);

    // The receiver fills from its own bottom up, so the giver's top item ends lowest and the order
    // is reversed. The third item finds no room and stays behind without the full-stack exception.
    EXPECT_EQ(ItemCarryingWorld::Contents(receiver), (std::vector<std::string>{"item2", "item1"}));
    EXPECT_EQ(ItemIn(receiver, 0).DelayIndex()->Value(), 0);
    EXPECT_EQ(ItemIn(receiver, 1).DelayIndex()->Value(), 1);
    EXPECT_EQ(ItemCarryingWorld::Contents(giver), (std::vector<std::string>{"item0", "-", "-"}));
    // The receiver announces each item it grabs, the giver only the end of the hand-over.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"receiver modified", "receiver modified", "giver modified"}));
}

TEST_F(ItemStackTest, EmptyFreesTheRunTopMostFirstAndReturnsEachItemToItsPool)
{
    PooledItems items{world.scene};
    ItemStack& stack = world.MakeStack("stack", 3);
    world.Step();
    for (int i = 0; i < 2; ++i)
        stack.GrabItem(items.Take(world.scene.CreateNode("spawner")));
    // Both items are remembered now, because the slots no longer lead to them once the stack is
    // emptied.
    CarryableItem& bottom = ItemIn(stack, 0);
    CarryableItem& top = ItemIn(stack, 1);
    Recorder recorder;
    recorder.Follow(ItemCarryingWorld::SlotOf(stack, 0));
    recorder.Follow(ItemCarryingWorld::SlotOf(stack, 1));
    stack.OnEmpty.Add(Engine::Delegate<>::Lambda(&recorder, [&] { recorder.Note("empty"); }));
    recorder.Follow(stack, "stack");

    stack.Empty();

    // The top slot is freed before the bottom one, and the two stack events follow once, after the
    // last item has gone.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"stack/1 freed:corpse 2", "stack/0 freed:corpse 1", "empty",
                                                         "stack modified"}));
    EXPECT_TRUE(items.IsIdle(bottom));
    EXPECT_TRUE(items.IsIdle(top));
    EXPECT_FALSE(stack.HasItems());

    stack.Empty();
    // There is no item to free, so the slots stay silent, but both stack events are raised again.
    // A listener must not take them as proof that something was removed.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"empty", "stack modified"})) << "also when already empty";
}
