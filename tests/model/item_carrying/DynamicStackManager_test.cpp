/*
 * Runs a manager of dropped item stacks against a fake preference store and checks both sides: the
 * stacks in the scene and the records that let a later start bring them back. A drop turns what a
 * carrier holds into a new stack and writes its contents under prefix plus index, and its position
 * into a shared list. Collecting rewrites or removes those records. Saved state goes into the
 * store before the session is built; Step then advances frames, which is when a stack's slots
 * start and a collected stack is destroyed.
 */
#include "model/item_carrying/DynamicStackManager.h"

#include "SavedWorld.h"
#include "engine/core/Log.h"
#include "support/FakePreferenceStore.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace SavedStateTests;

namespace {

using Entries = std::map<std::string, Testing::FakePreferenceStore::Entry>;
using Entry = Testing::FakePreferenceStore::Entry;

// A manager under the key "stacks" with the prefix "stack_", and a player with three slots.
class DynamicStackManagerTest : public ::testing::Test {
protected:
    // Builds the session on whatever the store holds at that moment, so a test that restores
    // something must fill store.entries first. The closing Step runs the first frame, so stacks
    // restored here have already had one.
    void Start()
    {
        run = std::make_unique<Session>(store);
        manager = &run->MakeManager();
        player = &run->MakeCarrier("player", 3);
        player->GetNode().SetPosition({100, 0, 100}); // out of reach: tests decide what it touches
        run->Step();
    }

    // Finds the new stack by comparing indices with a copy of the map taken before the drop,
    // because a drop may fill a gap and need not be the last entry. The drop takes what the player
    // already carried as well, so a test that counts corpses has to start with empty hands.
    DynamicStack& Drop(int corpses, Engine::Vec3 at)
    {
        run->GiveCorpses(*player, corpses);
        const auto before = manager->Stacks();
        manager->SpawnStack(at, player);
        for (const auto& [index, stack] : manager->Stacks())
            if (!before.contains(index))
                return *stack;
        throw std::runtime_error("no stack was dropped");
    }

    // The carrier walks into the dropped stack and takes what it has room for.
    void Collect(DynamicStack& stack)
    {
        // Hands the contact straight to the carrier's detector instead of moving the player, so
        // the collection is done when the call returns and the store can be checked before the
        // next Step.
        Session::DetectorOf(*player).OnContactEnter(Session::ColliderOf(stack));
    }

    std::vector<std::int32_t> Indices() const
    {
        std::vector<std::int32_t> indices;
        for (const auto& [index, stack] : manager->Stacks())
            indices.push_back(index);
        return indices;
    }

    // The store and the log are declared before the session so that they are destroyed after it:
    // members go in reverse order, and the session's teardown may still reach them.
    Testing::FakePreferenceStore store;
    Engine::ScopedLogCapture log;
    std::unique_ptr<Session> run;
    // Neither pointer owns anything: both refer to what the current session made and stay null
    // until a test has built one.
    DynamicStackManager* manager = nullptr;
    ItemCarrier* player = nullptr;
};

} // namespace

TEST_F(DynamicStackManagerTest, DroppingThreeCorpsesSavesIndexZeroItsContentsAndTheListAndEmptiesTheCarrier)
{
    Start();
    // The items are noted before the drop, since the slots no longer lead to them afterwards.
    std::vector<CarryableItem*> carried;
    run->GiveCorpses(*player, 3);
    for (const auto& slot : player->Stack().Slots())
        carried.push_back(slot->Item());

    manager->SpawnStack({4, 9, -2}, player);

    ASSERT_EQ(Indices(), std::vector<std::int32_t>{0});
    DynamicStack& dropped = *manager->Stacks().at(0);
    EXPECT_EQ(dropped.GetNode().Position(), Engine::Vec3(4, Session::kTemplateHeight, -2))
        << "the template's own height, not the y given";
    // The list writes index@position with eight decimals, and each key has a companion entry
    // naming its type. All this is in the store before any further frame runs.
    EXPECT_EQ(store.entries, (Entries{{"stack_0", "Corpse,Corpse,Corpse"}, {"stack_0_DataType", "System.String"},
                                      {"stacks", "0@(4.00000000, 0.25000000, -2.00000000)"},
                                      {"stacks_DataType", "System.String"}}));
    EXPECT_EQ(Session::Contents(player->Stack()), (std::vector<std::string>{"-", "-", "-"}));
    EXPECT_FALSE(player->CarriesItems()->Value());
    for (CarryableItem* item : carried)
        EXPECT_FALSE(item->GetNode().ActiveSelf()) << "the carrier's own items went back to the pool";
    EXPECT_EQ(Session::Contents(dropped.Stack()), (std::vector<std::string>{"Corpse", "Corpse", "Corpse"}))
        << "new instances of the same types";

    run->Step(); // the dropped stack's slots start and it re-saves what it holds
    EXPECT_TRUE(dropped.Stack().Initialized());
    EXPECT_EQ(store.entries.at("stack_0"), Entry("Corpse,Corpse,Corpse"));
    EXPECT_TRUE(log.Errors().empty());
}

// A carrier with more items than the template has slots used to be emptied whatever was spawned.
TEST_F(DynamicStackManagerTest, ADropLargerThanTheTemplateLeavesTheRestWithTheCarrier)
{
    // Built by hand because Start gives the player three slots, no more than the template has, and
    // this case needs two extra.
    run = std::make_unique<Session>(store);
    manager = &run->MakeManager();
    player = &run->MakeCarrier("player", Session::kDroppedSlots + 2);
    player->GetNode().SetPosition({100, 0, 100});
    run->Step();
    run->GiveCorpses(*player, Session::kDroppedSlots + 2);
    std::vector<CarryableItem*> carried;
    for (const auto& slot : player->Stack().Slots())
        carried.push_back(slot->Item());

    manager->SpawnStack({4, 0, -2}, player);

    DynamicStack& dropped = *manager->Stacks().at(0);
    const std::vector<std::string> full(Session::kDroppedSlots, "Corpse");
    EXPECT_EQ(Session::Contents(dropped.Stack()), full);
    std::string record;
    // Joins the names with a comma before each one but the first, the same form the manager
    // stores.
    for (std::size_t i = 0; i < full.size(); ++i)
        record += (i ? "," : "") + full[i];
    EXPECT_EQ(store.entries.at("stack_0"), Entry(record)) << "the record lists what the stack took";
    // Items leave from the top. With three template slots the carrier has five: slots 2, 3 and 4
    // are emptied, 0 and 1 keep their very same items.
    std::vector<std::string> kept(static_cast<std::size_t>(Session::kDroppedSlots + 2), "-");
    kept[0] = kept[1] = "Corpse";
    EXPECT_EQ(Session::Contents(player->Stack()), kept) << "the bottom two stay where they were";
    EXPECT_EQ(player->Stack().Slots()[0]->Item(), carried[0]);
    EXPECT_EQ(player->Stack().Slots()[1]->Item(), carried[1]);
    EXPECT_EQ(player->Stack().ItemsInStack(), 2);
    EXPECT_TRUE(player->CarriesItems()->Value());
    EXPECT_TRUE(log.Errors().empty());

    // What stayed can still be dropped, and the carrier then carries nothing.
    manager->SpawnStack({8, 0, -2}, player);
    EXPECT_EQ(player->Stack().ItemsInStack(), 0);
    EXPECT_FALSE(player->CarriesItems()->Value());
}

TEST_F(DynamicStackManagerTest, TheNextDropTakesTheSmallestFreeIndex)
{
    Start();
    Drop(1, {0, 0, 0});
    DynamicStack& second = Drop(1, {1, 0, 0});
    Drop(1, {2, 0, 0});
    // The slots of the dropped stacks start in this frame, before one of them is collected.
    run->Step();

    Collect(second);
    EXPECT_EQ(Indices(), (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(store.entries.at("stacks"),
              Entry("0@(0.00000000, 0.25000000, 0.00000000)|2@(2.00000000, 0.25000000, 0.00000000)"));
    EXPECT_FALSE(store.entries.contains("stack_1")) << "the collected stack's contents record is removed";
    // Removing a record leaves its type entry behind, so that entry alone does not mean a stack is
    // saved.
    EXPECT_TRUE(store.entries.contains("stack_1_DataType"));

    // The player still holds the corpse just collected; without this the next drop would contain
    // three instead of two.
    player->Stack().Empty();
    Drop(2, {5, 0, 5});
    EXPECT_EQ(Indices(), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(store.entries.at("stack_1"), Entry("Corpse,Corpse"));
}

TEST_F(DynamicStackManagerTest, CollectingRewritesWhatIsLeftThenRemovesTheStackAFrameLater)
{
    Start();
    DynamicStack& dropped = Drop(3, {0, 0, 0});
    run->Step();
    run->GiveCorpses(*player, 1); // room for two only

    // One of three slots is taken, so two corpses move over and one remains. The stack is not
    // empty yet and keeps its index and its place in the list.
    Collect(dropped);
    EXPECT_EQ(store.entries.at("stack_0"), Entry("Corpse"));
    EXPECT_EQ(Indices(), std::vector<std::int32_t>{0});

    // Two corpses leave room for exactly the last one, which empties the stack.
    player->Stack().Empty();
    run->GiveCorpses(*player, 2);
    Collect(dropped);
    // A Ref turns null when its target is destroyed, so these can be asked after the Step whether
    // the items went down with the stack's node.
    std::vector<Engine::Ref<CarryableItem>> carried;
    for (const auto& slot : player->Stack().Slots())
        carried.emplace_back(slot->Item());
    Engine::Ref<Engine::Node> node(dropped.GetNode());
    // The last stack leaves an empty list under the key rather than no key; the next start removes
    // it.
    EXPECT_EQ(store.entries, (Entries{{"stack_0_DataType", "System.String"}, {"stacks", ""},
                                      {"stacks_DataType", "System.String"}}));
    EXPECT_TRUE(Indices().empty());
    // The stack lives on until the next frame, but nobody listens to it any more.
    EXPECT_EQ(dropped.OnStackCollected.Count(), 0u);
    EXPECT_TRUE(node) << "destroyed one frame later, not at once";

    run->Step();
    EXPECT_FALSE(node);
    for (const auto& item : carried)
        EXPECT_TRUE(item && item->CurrentSlot()) << "the items taken from the stack survive its destruction";
}

TEST_F(DynamicStackManagerTest, DroppingAnEmptyStackIsCollectedOnceItsSlotsStart)
{
    Start();
    // A drop with nothing in it is still recorded and listed. The first Step starts the slots,
    // finds the stack empty and takes it off the list; the second destroys its node.
    DynamicStack& dropped = Drop(0, {0, 0, 0});
    Engine::Ref<Engine::Node> node(dropped.GetNode());
    EXPECT_EQ(store.entries.at("stack_0"), Entry(""));
    EXPECT_EQ(store.entries.at("stacks"), Entry("0@(0.00000000, 0.25000000, 0.00000000)"));

    run->Step();
    EXPECT_TRUE(Indices().empty());
    EXPECT_FALSE(store.entries.contains("stack_0"));
    EXPECT_EQ(store.entries.at("stacks"), Entry(""));
    run->Step();
    EXPECT_FALSE(node);
}

TEST_F(DynamicStackManagerTest, RestoresAListedStackAtExactlyItsPositionAndTheNextDropTakesIndexZero)
{
    store.entries = {{"stacks", "2@(0.00000000, 1.00000000, 0.00000000)"}, {"stacks_DataType", "System.String"},
                     {"stack_2", "Corpse,Corpse"}, {"stack_2_DataType", "System.String"}};
    Start();

    ASSERT_EQ(Indices(), std::vector<std::int32_t>{2});
    DynamicStack& restored = *manager->Stacks().at(2);
    // The saved height of 1 is kept, whereas a fresh drop would be put at the template's 0.25.
    EXPECT_EQ(restored.GetNode().Position(), Engine::Vec3(0, 1, 0));
    EXPECT_EQ(restored.serializer->Key(), "stack_2");
    run->Step();
    EXPECT_EQ(Session::Contents(restored.Stack()), (std::vector<std::string>{"Corpse", "Corpse", "-"}));
    EXPECT_EQ(store.entries.at("stacks"), Entry("2@(0.00000000, 1.00000000, 0.00000000)")) << "not rewritten";

    Drop(1, {3, 0, 3});
    EXPECT_EQ(Indices(), (std::vector<std::int32_t>{0, 2}));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(DynamicStackManagerTest, AnEmptyListIsRemovedAtStartAndNothingIsRestored)
{
    // This is the state left behind when the last stack has been collected.
    store.entries = {{"stacks", ""}, {"stacks_DataType", "System.String"}};
    Start();
    EXPECT_TRUE(Indices().empty());
    EXPECT_EQ(store.entries, (Entries{{"stacks_DataType", "System.String"}}));
}

TEST_F(DynamicStackManagerTest, AListedStackWithoutContentsIsCollectedAndLeavesTheList)
{
    // Index 0 is listed but has no contents record, so it comes back as an empty stack and is
    // collected in the frames that follow. The positions are seeded without decimals, so the eight
    // decimals expected below show that the list was written anew.
    store.entries = {{"stacks", "0@(1, 0, 1)|1@(2, 0, 2)"}, {"stacks_DataType", "System.String"},
                     {"stack_1", "Corpse"}, {"stack_1_DataType", "System.String"}};
    Start();
    run->Step();
    EXPECT_EQ(Indices(), std::vector<std::int32_t>{1});
    EXPECT_EQ(store.entries.at("stacks"), Entry("1@(2.00000000, 0.00000000, 2.00000000)"));
}

// A damaged list must not keep the game from starting: each entry that cannot be read is reported with the key
// and the entry, every other one is restored, and the user's save is left as it was.
TEST_F(DynamicStackManagerTest, DamagedListEntriesAreReportedAndSkippedAndTheSaveIsKept)
{
    struct Damaged {
        std::string entry;
        std::string reason;
    };
    // Each case is one list entry and the reason reported for it. The empty entry stands between
    // two separators in a row. Index 0 is refused because the first entry of the list already
    // holds it, so the earlier one wins. 1e39 is beyond the largest float, about 3.4e38, and so
    // counts as not finite.
    const Damaged damaged[] = {
        {"7", "it has no \"@\""},
        {"", "it has no \"@\""},
        {"x@(1, 0, 1)", "its index is not a whole number"},
        {"1.5@(1, 0, 1)", "its index is not a whole number"},
        {"3@(1, 2)", "its position cannot be read (Index was outside the bounds of the array.)"},
        {"4@(a, 0, 0)", "its position cannot be read (Input string was not in a correct format.)"},
        {"0@(9, 0, 9)", "its index is listed before"},
        {"6@(nan, 0, 0)", "its position is not finite"},
        {"8@(1e39, 0, 0)", "its position is not finite"},
    };
    // A good entry stands before the damaged ones and another after them, so stopping at the first
    // damage would lose index 5.
    std::string list = "0@(1.00000000, 0.00000000, 1.00000000)";
    std::vector<std::string> expected;
    for (const Damaged& d : damaged) {
        list += "|" + d.entry;
        expected.push_back("[DynamicStackManager] Entry \"" + d.entry +
                           "\" of the stack list under key \"stacks\" was not restored: " + d.reason);
    }
    list += "|5@(2.50000000, 0.00000000, -1.00000000)";
    store.entries = {{"stacks", list}, {"stacks_DataType", "System.String"},
                     {"stack_0", "Corpse"}, {"stack_0_DataType", "System.String"},
                     {"stack_5", "Corpse"}, {"stack_5_DataType", "System.String"}};

    Start();
    run->Step();

    // Comparing the whole vector also fixes the order, which follows the list, and rules out
    // further errors.
    EXPECT_EQ(log.Errors(), expected);
    EXPECT_EQ(Indices(), (std::vector<std::int32_t>{0, 5}));
    EXPECT_EQ(manager->Stacks().at(0)->GetNode().Position(), Engine::Vec3(1, 0, 1));
    EXPECT_EQ(manager->Stacks().at(5)->GetNode().Position(), Engine::Vec3(2.5f, 0, -1));
    EXPECT_EQ(store.entries.at("stacks"), Entry(list));
}

// What could not be restored stays in the save until the player can be shown it: every list the manager writes
// keeps those entries as they were, a drop never takes their indices, and contents that cannot be read are never
// removed for a stack found empty.
TEST_F(DynamicStackManagerTest, WhatCouldNotBeRestoredStaysInEveryListTheManagerWrites)
{
    // Entries 3 and 6 have positions that cannot be used. Entry 4 has a good position, but its
    // contents are stored as a number where a string is expected.
    store.entries = {{"stacks", "0@(1.00000000, 0.00000000, 1.00000000)|3@(1, 2)|4@(2, 0, 2)|6@(nan, 0, 0)"},
                     {"stacks_DataType", "System.String"},
                     {"stack_0", "Corpse"}, {"stack_0_DataType", "System.String"},
                     {"stack_4", 5}, {"stack_4_DataType", "System.String"}};
    Start();
    run->Step();
    // Two frames are enough for an empty stack to be collected and destroyed, so if index 4 were
    // mistaken for one, its record would be gone by now.
    run->Step();
    EXPECT_EQ(Indices(), std::vector<std::int32_t>{0});
    // The error about stack_4 comes between those for 3 and 6: contents are read while the list is
    // still being worked through.
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{
                  "[DynamicStackManager] Entry \"3@(1, 2)\" of the stack list under key \"stacks\" was not restored: "
                  "its position cannot be read (Index was outside the bounds of the array.)",
                  "[DynamicStack] The contents under key \"stack_4\" cannot be read: [PlayerPrefsRepository] THE VALUE "
                  "FOR KEY \"stack_4\" CANNOT BE READ AS System.String",
                  "[DynamicStackManager] Entry \"6@(nan, 0, 0)\" of the stack list under key \"stacks\" was not "
                  "restored: its position is not finite"}));
    EXPECT_EQ(store.entries.at("stack_4"), Entry(5)) << "contents that cannot be read stay as they are";

    DynamicStack& dropped = Drop(2, {3, 0, 3});
    EXPECT_EQ(Indices(), (std::vector<std::int32_t>{0, 1})) << "3, 4 and 6 stay taken";
    // Kept entries are merged with the live stacks in index order and copied character for
    // character: 4@(2, 0, 2) does not gain the eight decimals that a live stack gets.
    EXPECT_EQ(store.entries.at("stacks"), Entry("0@(1.00000000, 0.00000000, 1.00000000)|"
                                                "1@(3.00000000, 0.25000000, 3.00000000)|3@(1, 2)|4@(2, 0, 2)|"
                                                "6@(nan, 0, 0)"));
    run->Step();
    // Collecting writes the list a second time, which must drop index 1 and still carry 3, 4 and
    // 6.
    Collect(dropped);
    run->Step();
    EXPECT_EQ(store.entries.at("stacks"),
              Entry("0@(1.00000000, 0.00000000, 1.00000000)|3@(1, 2)|4@(2, 0, 2)|6@(nan, 0, 0)"));
    EXPECT_EQ(store.entries.at("stack_4"), Entry(5));
}

TEST_F(DynamicStackManagerTest, AListTheRepositoryCannotReadIsReportedAndNothingIsRestored)
{
    // The type entry does not name a string, so the whole list is refused. Stack_0 has readable
    // contents, but without the list nothing says that it exists or where it stands.
    store.entries = {{"stacks", "0@(1, 0, 1)"}, {"stacks_DataType", "System.Object"},
                     {"stack_0", "Corpse"}, {"stack_0_DataType", "System.String"}};
    // A copy of the full store, because here not even the list may be removed, unlike an empty one
    // at start.
    const auto before = store.entries;
    Start();
    run->Step();
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"[DynamicStackManager] The stack list under key \"stacks\" cannot "
                                                     "be read: [PlayerPrefsRepository] INVALID DATA TYPE FOR KEY "
                                                     "\"stacks\"; no dropped stack was restored"});
    EXPECT_TRUE(Indices().empty());
    EXPECT_EQ(store.entries, before);
}
