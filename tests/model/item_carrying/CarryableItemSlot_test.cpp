/*
 * Checks the contract of CarryableItemSlot: the order of events when an item moves, the errors for
 * moves that are not allowed, and how the content is saved and restored. A move has a logical
 * half, FreeItem and AcceptItem, and a visual half, Displaced and Placed, which reaches the slots
 * through the item. The first tests can use a store that writes into the event log, so saves can
 * be placed among the events. The later ones run sessions over a fake preference store, where
 * restoring happens during the first step, before the slot reports itself initialised.
 */
#include "model/item_carrying/CarryableItemSlot.h"

#include "ItemCarryingWorld.h"
#include "SavedWorld.h"
#include "engine/core/Log.h"
#include "engine/core/Errors.h"
#include "model/abstract/IPersistentStateSerializer.h"

#include "support/FakePreferenceStore.h"

#include <gtest/gtest.h>

#include <map>

using namespace ItemCarryingTests;

namespace {

// Stands in for the saved-contents behaviour, writing into the same log as the events.
class RecordingStore : public Engine::Object, public Model::Abstract::IPersistentStateSerializer {
public:
    // Shares the test's log, so its lines fall into sequence with the events. It keeps a
    // reference, so the recorder has to outlive the store.
    explicit RecordingStore(Recorder& recorder) : recorder(recorder) {}
    const std::string& Key() const override { return key; }
    void SetKey(std::string value) override { key = std::move(value); }
    // Reports nothing saved, so a slot has nothing to restore from this store.
    bool StateSerialized() const override { return false; }
    void RemoveState() override { recorder.Note("remove"); }

private:
    std::string GetStateText() const override { return {}; }
    std::int32_t GetStateInt() const override { return 0; }
    void SetStateText(const std::string& data) override { recorder.Note("save " + data); }
    void SetStateInt(std::int32_t data) override { recorder.Note("save " + std::to_string(data)); }

    Recorder& recorder;
    std::string key;
};

class CarryableItemSlotTest : public ::testing::Test {
protected:
    Recorder recorder; // outlives the scene and its teardown notifications
    ItemCarryingWorld world;
};

} // namespace

TEST_F(CarryableItemSlotTest, OneMoveRaisesLogicalThenVisualEventsInOrder)
{
    auto& a = world.MakeSlot("A");
    auto& b = world.MakeSlot("B");
    auto& item = world.MakeItem("item");
    a.AcceptItem(item);
    // A value other than 0 is needed here, because the move has to bring it back to 0 and the last
    // check reads that.
    item.DelayIndex()->SetValue(3);
    recorder.Follow(a);
    recorder.Follow(b);
    recorder.Follow(item);

    a.FreeItem(item);
    b.AcceptItem(item);
    EXPECT_FALSE(a.Occupied());
    EXPECT_EQ(b.Item(), &item);
    EXPECT_EQ(item.CurrentSlot(), &b);
    // CurrentSlot is already B at this point, so the slot being left has to be passed in.
    item.Displaced(&a);
    item.Placed();

    // The item's own slot change comes ahead of the slot's event, both when it is freed and when
    // it is accepted.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"item slot:none", "A freed:item", "item slot:B",
                                                         "B accepted:item", "A displaced:item", "B placed:item"}));
    EXPECT_EQ(item.DelayIndex()->Value(), 0);
}

TEST_F(CarryableItemSlotTest, ViewReportingArrivalInsideTheSlotChangeComesBeforeTheSlotStoresTheItem)
{
    auto& a = world.MakeSlot("A");
    auto& b = world.MakeSlot("B");
    auto& item = world.MakeItem("item");
    a.AcceptItem(item);
    recorder.Follow(a);
    recorder.Follow(b);
    ISlot* last = &a;
    // A view that shows moves at once: it reports both ends of the move from inside the notification.
    item.OnCurrentSlotChanged.Add(Engine::Delegate<ISlot*>::Lambda(&last, [&](ISlot* slot) {
        // FreeItem notifies with null first. There is no destination yet, so the view waits for
        // the next notification.
        if (!slot)
            return;
        // Notes no, since the slot stores the item only after this notification; a handler here
        // cannot rely on the slot's content.
        recorder.Note(std::string("B occupied:") + (b.Occupied() ? "yes" : "no"));
        item.Displaced(last);
        item.Placed();
        last = slot;
    }));

    a.FreeItem(item);
    b.AcceptItem(item);

    // Both visual lines therefore come before B's accepted line, the reverse of a move whose
    // arrival is reported later.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"A freed:item", "B occupied:no", "A displaced:item",
                                                         "B placed:item", "B accepted:item"}));
    EXPECT_EQ(b.Item(), &item);
}

TEST_F(CarryableItemSlotTest, ContentIsSavedAfterTheItemIsStoredAndRemovedAfterItIsCleared)
{
    RecordingStore store(recorder);
    auto& slot = world.MakeSlot("S");
    slot.serializer = &store;
    auto& item = world.MakeItem("item");
    recorder.Follow(slot);
    recorder.Follow(item);

    slot.AcceptItem(item);
    slot.FreeItem(item);

    // By the time a subscriber hears accepted or freed, the store has already been told of the
    // change.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"item slot:S", "save Corpse", "S accepted:item",
                                                         "item slot:none", "remove", "S freed:item"}));
}

TEST_F(CarryableItemSlotTest, FailuresAreDetectedBeforeAnythingChanges)
{
    enum class Action { Accept, Free };
    struct Case {
        const char* name;
        bool slotHoldsItem;
        bool slotTakesType;
        Action action;
        bool offerHeldItem;
        std::string message;
    };
    // When offerHeldItem is false, the item offered is the one held by the other slot. In the
    // second row the slot is both occupied and closed to the type, and the occupation message has
    // to win.
    const Case cases[] = {
        {"accept the held item again", true, true, Action::Accept, true,
         "[CarryableItemSlot] ATTEMPT TO ACCEPT ITEM TO A NON EMPTY SLOT"},
        {"occupation is checked before the type", true, false, Action::Accept, false,
         "[CarryableItemSlot] ATTEMPT TO ACCEPT ITEM TO A NON EMPTY SLOT"},
        {"type not accepted", false, false, Action::Accept, false,
         "[CarryableItemSlot] ATTEMPT TO ACCEPT ITEM Corpse TO A SLOT"},
        {"free from an empty slot", false, true, Action::Free, false,
         "[CarryableItemSlot] ATTEMPT TO FREE ITEM FROM AN EMPTY SLOT"},
        {"free an item held elsewhere", true, true, Action::Free, false,
         "[CarryableItemSlot] ATTEMPT TO FREE ITEM Corpse FROM A SLOT THAT IT DOES NOT BELONG TO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemCarryingWorld caseWorld;
        Recorder log;
        RecordingStore store(log);
        auto& slot = caseWorld.MakeSlot("S");
        auto& elsewhere = caseWorld.MakeSlot("E");
        auto& held = caseWorld.MakeItem("held");
        auto& other = caseWorld.MakeItem("other");
        // Gives the other item an owner, so a failed call that touched it would show in its
        // CurrentSlot.
        elsewhere.AcceptItem(other);
        if (c.slotHoldsItem)
            slot.AcceptItem(held);
        // Removed after the filling, since a slot that does not take corpses would refuse the held
        // item.
        if (!c.slotTakesType)
            slot.RemoveTargetItemType(ECarryable::Corpse);
        // The store and the recorder are attached last, so the preparation leaves no lines and the
        // log has to stay empty.
        slot.serializer = &store;
        log.Follow(slot);
        log.Follow(held);
        log.Follow(other);

        CarryableItem& offered = c.offerHeldItem ? held : other;
        try {
            if (c.action == Action::Accept)
                slot.AcceptItem(offered);
            else
                slot.FreeItem(offered);
            ADD_FAILURE() << "no exception";
        } catch (const Engine::InvalidOperationException& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_TRUE(log.Take().empty());
        EXPECT_EQ(slot.Item(), c.slotHoldsItem ? &held : nullptr);
        EXPECT_EQ(held.CurrentSlot(), c.slotHoldsItem ? &slot : nullptr);
        EXPECT_EQ(other.CurrentSlot(), &elsewhere);
    }
}

TEST_F(CarryableItemSlotTest, DestroyedItemLeavesTheSlotFree)
{
    auto& slot = world.MakeSlot("S");
    auto& doomed = world.MakeItem("doomed");
    slot.AcceptItem(doomed);
    // The item goes without a FreeItem call, so the slot itself has to treat a destroyed item as
    // none.
    world.scene.DestroyImmediate(doomed.GetNode());

    EXPECT_FALSE(slot.Occupied());
    EXPECT_EQ(slot.Item(), nullptr);
    auto& next = world.MakeItem("next");
    EXPECT_TRUE(slot.CanAccept(next));
    slot.AcceptItem(next);
    EXPECT_EQ(slot.Item(), &next);
}

TEST_F(CarryableItemSlotTest, TargetTypesChangeOnlyLaterAcceptance)
{
    // An empty list takes nothing; it does not mean that all types are welcome.
    auto& slot = world.MakeSlot("S", {});
    auto& item = world.MakeItem("item");
    EXPECT_FALSE(slot.CanAccept(item));

    slot.AddTargetItemType(ECarryable::Corpse);
    slot.AddTargetItemType(ECarryable::Corpse);
    EXPECT_EQ(slot.EffectiveTargetItemTypes(), std::vector<ECarryable>{ECarryable::Corpse});
    slot.AcceptItem(item);

    slot.RemoveTargetItemType(ECarryable::Corpse);
    slot.RemoveTargetItemType(ECarryable::Corpse); // not there any more: nothing happens
    EXPECT_EQ(slot.Item(), &item);
    // Freeing does not look at the accepted types: the item leaves although its type was removed.
    slot.FreeItem(item);
    EXPECT_FALSE(slot.CanAccept(item));

    slot.RestoreTargetItemTypes(); // back to the designed list, which is empty here
    EXPECT_FALSE(slot.CanAccept(item));
    slot.targetItemTypes = {ECarryable::Corpse};
    // The restore reads the designed list as it is at the call, so the entry just assigned counts.
    slot.RestoreTargetItemTypes();
    EXPECT_TRUE(slot.CanAccept(item));
}

TEST_F(CarryableItemSlotTest, StartMarksTheSlotInitialisedBeforeTellingSubscribers)
{
    auto& slot = world.MakeSlot("S");
    std::vector<bool> seen;
    // Reads the flag from inside the event: a flag set only afterwards would be recorded as false.
    slot.OnInitializied().Add(Engine::Delegate<>::Lambda(&seen, [&] { seen.push_back(slot.Initialized()); }));
    EXPECT_FALSE(slot.Initialized());
    world.Step();
    EXPECT_EQ(seen, std::vector<bool>{true});
}

namespace {

using Entries = std::map<std::string, Testing::FakePreferenceStore::Entry>;

// Slots that save, over a store that outlives each run.
class SavingSlotTest : public ::testing::Test {
protected:
    Testing::FakePreferenceStore store;
    Engine::ScopedLogCapture log;
};

} // namespace

TEST_F(SavingSlotTest, AcceptWritesTheTypeNameAndFreeRemovesOnlyTheValueEntry)
{
    SavedStateTests::Session run(store);
    auto& slot = run.MakeSlot("Morgue", "morgue_0");
    run.Step();
    // Taken from the pool after the step, so the slot starts empty and its first save comes from
    // AcceptItem below.
    auto& item = *run.corpsePool->Pop(run.scene.CreateNode("Spawner")).GetNode().GetComponent<CarryableItem>();

    slot.AcceptItem(item);
    EXPECT_EQ(store.entries, (Entries{{"morgue_0", "Corpse"}, {"morgue_0_DataType", "System.String"}}));
    slot.FreeItem(item);
    // The type entry stays behind on its own. A slot that starts with only this entry has nothing
    // to restore and stays empty.
    EXPECT_EQ(store.entries, (Entries{{"morgue_0_DataType", "System.String"}}));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SavingSlotTest, SavedItemComesBackFromThePoolBeforeTheSlotReportsInitialised)
{
    store.entries = {{"morgue_0", "Corpse"}, {"morgue_0_DataType", "System.String"},
                     {"morgue_1_DataType", "System.String"}}; // slot 1 was emptied during play
    SavedStateTests::Session run(store);
    auto& full = run.MakeSlot("Full", "morgue_0");
    auto& emptied = run.MakeSlot("Emptied", "morgue_1");
    bool heldAtInitialisation = false;
    // Checks both conditions at the moment of the event: a slot that reported first and was filled
    // afterwards would leave this false.
    full.OnInitializied().Add(
        Engine::Delegate<>::Lambda(&full, [&] { heldAtInitialisation = full.Occupied() && full.Initialized(); }));

    run.Step();

    EXPECT_TRUE(heldAtInitialisation);
    ASSERT_TRUE(full.Occupied());
    EXPECT_EQ(full.Item()->ItemType(), ECarryable::Corpse);
    EXPECT_TRUE(full.Item()->GetNode().IsChildOf(full.GetNode())) << "taken from the pool under the slot";
    EXPECT_EQ(full.Item()->CurrentSlot(), &full);
    EXPECT_FALSE(emptied.Occupied());
    EXPECT_TRUE(emptied.Initialized());
    EXPECT_EQ(store.entries, (Entries{{"morgue_0", "Corpse"}, {"morgue_0_DataType", "System.String"},
                                      {"morgue_1_DataType", "System.String"}}));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SavingSlotTest, ATextNamingNoTypeRestoresTheFirstTypeAndSaysSo)
{
    store.entries = {{"morgue_0", "Skeleton"}, {"morgue_0_DataType", "System.String"}};
    SavedStateTests::Session run(store);
    auto& slot = run.MakeSlot("Morgue", "morgue_0");
    run.Step();
    ASSERT_TRUE(slot.Occupied());
    EXPECT_EQ(slot.Item()->ItemType(), ECarryable::Corpse);
    // The entry now names the item really held, so the next start reads a valid type.
    EXPECT_EQ(store.entries.at("morgue_0"), Testing::FakePreferenceStore::Entry("Corpse"));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"[CarryableItemSlot] Saved item \"Skeleton\" under key "
                                                     "\"morgue_0\" names no item type; a Corpse is restored in its "
                                                     "place"});
}

// A type entry the repository cannot read would throw out of the slot's start, and the slot would never report
// itself initialised; it starts empty instead, and the entry stays as it was.
TEST_F(SavingSlotTest, AnEntryTheRepositoryCannotReadIsLoggedAndTheStackStillStarts)
{
    // Two kinds of unreadable entry: s0 has a type the repository refuses, while s1 is a readable
    // integer where the slot needs text. Each gets its own error message.
    store.entries = {{"s0", "Corpse"}, {"s0_DataType", "System.Object"}, {"s1", 4}, {"s1_DataType", "System.Int32"}};
    SavedStateTests::Session run(store);
    ItemStack& stack = run.MakeStack("Morgue", {"s0", "s1"});
    const auto before = store.entries;

    run.Step();

    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"[CarryableItemSlot] The saved item under key \"s0\" cannot be read: "
                                        "[PlayerPrefsRepository] INVALID DATA TYPE FOR KEY \"s0\"",
                                        "[CarryableItemSlot] The saved item under key \"s1\" cannot be read: "
                                        "Specified cast is not valid: System.Int32 to System.String"}));
    EXPECT_TRUE(stack.Initialized());
    EXPECT_EQ(SavedStateTests::Session::Contents(stack), (std::vector<std::string>{"-", "-"}));
    EXPECT_EQ(store.entries, before);
}

TEST_F(SavingSlotTest, StackOfThreeRestoredFromSlotsOneAndTwoCompactsAndTheKeysFollowTheItems)
{
    // Slot 0 has no entry, so the restored stack has a gap at the bottom and has to close it.
    store.entries = {{"s1", "Corpse"}, {"s1_DataType", "System.String"},
                     {"s2", "Corpse"}, {"s2_DataType", "System.String"}};
    SavedStateTests::Session run(store);
    ItemStack& stack = run.MakeStack("Morgue", {"s0", "s1", "s2"});
    run.Step();

    EXPECT_TRUE(stack.Initialized());
    EXPECT_EQ(SavedStateTests::Session::Contents(stack), (std::vector<std::string>{"Corpse", "Corpse", "-"}));
    EXPECT_EQ(stack.ItemsInStack(), 2);
    // The items went from slots 1 and 2 to 0 and 1. Accepting saves under the new slot's key and
    // freeing removes the old value, so s0 and s1 have values and s2 keeps its type entry alone.
    EXPECT_EQ(store.entries, (Entries{{"s0", "Corpse"}, {"s0_DataType", "System.String"},
                                      {"s1", "Corpse"}, {"s1_DataType", "System.String"},
                                      {"s2_DataType", "System.String"}}));
}

// Taking the saved item back would throw; the slot would then never report itself initialised and would
// hold its whole stack back. The fault is logged with the key and the slot starts as it is.
TEST_F(SavingSlotTest, ASavedItemTheSlotCannotTakeBackIsLoggedAndTheStackStillStarts)
{
    struct Case {
        const char* name;
        bool filledBeforeStart;
        bool takesCorpses;
        std::string error;
    };
    const Case cases[] = {
        {"already holds an item", true, true,
         "[CarryableItemSlot] Saved item Corpse under key \"s0\" was not restored: the slot already holds an item"},
        {"no longer takes the type", false, false,
         "[CarryableItemSlot] Saved item Corpse under key \"s0\" was not restored: the slot does not take Corpse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::FakePreferenceStore caseStore;
        caseStore.entries = {{"s0", "Corpse"}, {"s0_DataType", "System.String"}};
        // One capture per row, so the count of lines below refers to this row only.
        Engine::ScopedLogCapture caseLog;
        SavedStateTests::Session run(caseStore);
        ItemStack& stack = run.MakeStack("Morgue", {"s0"});
        CarryableItemSlot& slot = *stack.Slots()[0];
        slot.targetItemTypes = c.takesCorpses ? std::vector<ECarryable>{ECarryable::Corpse}
                                              : std::vector<ECarryable>{};
        // Brings the accepted types into line with the list just assigned, before the step starts
        // the slot.
        slot.RestoreTargetItemTypes();
        CarryableItem* early = nullptr;
        if (c.filledBeforeStart) {
            early = run.corpsePool->Pop(run.scene.CreateNode("Spawner")).GetNode().GetComponent<CarryableItem>();
            slot.AcceptItem(*early); // a spawner that started first
        }
        // Taken after the early accept, which itself saves Corpse under s0, so only the start can
        // make a difference below.
        const auto before = caseStore.entries;

        run.Step();

        EXPECT_EQ(caseLog.Errors(), std::vector<std::string>{c.error});
        // One line in all, so the fault is logged once and nothing else is reported with it; the
        // context is the path of the slot's node.
        ASSERT_EQ(caseLog.Lines().size(), 1u);
        EXPECT_EQ(caseLog.Lines()[0].context, "Morgue/0");
        EXPECT_TRUE(slot.Initialized());
        EXPECT_TRUE(stack.Initialized());
        // In the second row early is null, so this asks for an empty slot. In the first it must be
        // the item accepted before the start, not a restored one.
        EXPECT_EQ(slot.Item(), early);
        EXPECT_EQ(caseStore.entries, before) << "the save is left as it was";
    }
}
