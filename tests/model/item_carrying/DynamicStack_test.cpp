/*
 * Checks how a dropped stack is filled, from a saved record or from a list of item types, and what
 * it then logs, announces and writes back. The tests plant raw entries in a fake preference store,
 * create the stack from its template, call one of the spawn methods and compare the slots with "-"
 * standing for an empty one. Rewriting the record and destroying the node show up after a further
 * scene step, so those checks come last. The fixture shares one store and one session; the
 * table-driven test builds its own pair for each case.
 */
#include "model/item_carrying/DynamicStack.h"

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

// A dropped stack made straight from the template, away from everything else.
class DynamicStackTest : public ::testing::Test {
protected:
    // The component belongs to a node of the session's scene, so the reference is good only while
    // that node exists.
    DynamicStack& MakeDropped()
    {
        Engine::Node& root = run.factory.Create(run.droppedStack, {50, 0, 50}, Engine::Math::Identity);
        return *root.GetComponent<DynamicStack>();
    }

    // The session is built from the store, so the store must be declared first; reverse
    // destruction then tears the session down while the store still exists.
    Testing::FakePreferenceStore store;
    Session run{store};
};

} // namespace

TEST_F(DynamicStackTest, SavedContentsFillTheSlotsInOrderAndNamelessPiecesAreCorpsesWithAWord)
{
    // The record splits at commas into four pieces: "Corpse", "Skeleton", "" and "Corpse". The
    // first three fill the three slots, two of them as replacements, and the fourth finds no slot,
    // which gives the three errors below.
    store.entries = {{"stack_4", "Corpse,Skeleton,,Corpse"}, {"stack_4_DataType", "System.String"}};
    DynamicStack& dropped = MakeDropped();
    Engine::ScopedLogCapture log;

    dropped.SpawnFromSave("stack_4");

    EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                                "[DynamicStack] Item \"Skeleton\" of the contents under key \"stack_4\" names no item "
                                "type; a Corpse is restored in its place",
                                "[DynamicStack] Item \"\" of the contents under key \"stack_4\" names no item type; a "
                                "Corpse is restored in its place",
                                // A record longer than the slots used to be cut without a word.
                                "[DynamicStack] The contents under key \"stack_4\" list 4 items and the dropped stack "
                                "took 3; the others were not restored"}));

    // Spawning hands its key to the serializer, which is why the later rewrite lands in the same
    // entry.
    EXPECT_EQ(dropped.serializer->Key(), "stack_4");
    EXPECT_EQ(Session::Contents(dropped.Stack()), (std::vector<std::string>{"Corpse", "Corpse", "Corpse"}));
    std::vector<CarryableItem*> made;
    dropped.GetNode().GetComponentsInChildren<CarryableItem>(made, true);
    EXPECT_EQ(made.size(), 3u) << "once the slots run out, no more items are made";
    run.Step();
    EXPECT_EQ(store.entries.at("stack_4"), Testing::FakePreferenceStore::Entry("Corpse,Corpse,Corpse"))
        << "rewritten from what the slots hold once the stack has started";
}

// A damaged ten-megabyte piece used to be logged whole, on one line.
TEST_F(DynamicStackTest, ALongPieceIsQuotedCutInTheMessage)
{
    // There is no comma, so the whole text is one piece. The message quotes its first 80
    // characters and then gives the full length.
    store.entries = {{"stack_4", std::string(10'000'000, 'x')}, {"stack_4_DataType", "System.String"}};
    DynamicStack& dropped = MakeDropped();
    Engine::ScopedLogCapture log;
    dropped.SpawnFromSave("stack_4");
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"[DynamicStack] Item \"" + std::string(80, 'x') +
                                                      "... (10000000 characters)\" of the contents under key "
                                                      "\"stack_4\" names no item type; a Corpse is restored in its "
                                                      "place"}));
}

// The empty record is what a drop of an empty column writes: it holds no item, not one nameless piece.
TEST_F(DynamicStackTest, AnEmptyOrUnreadableRecordRestoresNothingAndTheStackIsCollected)
{
    struct Case {
        Entries entries;
        std::vector<std::string> errors;
    };
    // The first record is readable and empty, so nothing is logged. The second would name a valid
    // item, but its type entry does not say string, so the read fails with one error. Both must
    // leave three empty slots.
    const Case cases[] = {
        {{{"stack_2", ""}, {"stack_2_DataType", "System.String"}}, {}},
        {{{"stack_2", "Corpse"}, {"stack_2_DataType", "System.Object"}},
         {"[DynamicStack] The contents under key \"stack_2\" cannot be read: [PlayerPrefsRepository] INVALID DATA "
          "TYPE FOR KEY \"stack_2\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries.begin()->second.index());
        Testing::FakePreferenceStore caseStore;
        caseStore.entries = c.entries;
        Session caseRun{caseStore};
        Engine::ScopedLogCapture log;
        Engine::Node& root = caseRun.factory.Create(caseRun.droppedStack, {50, 0, 50}, Engine::Math::Identity);
        DynamicStack& dropped = *root.GetComponent<DynamicStack>();
        int collected = 0;
        // Subscribed before the spawn call, so the count includes a collection raised at any point
        // from there on.
        dropped.OnStackCollected.Add(Engine::Delegate<>::Lambda(&collected, [&] { ++collected; }));

        dropped.SpawnFromSave("stack_2");
        // The slots are read before the step, and the stack is not touched after it, because a
        // collected stack's node can be destroyed by then.
        EXPECT_EQ(Session::Contents(dropped.Stack()), (std::vector<std::string>{"-", "-", "-"}));
        caseRun.Step();

        EXPECT_EQ(collected, 1);
        EXPECT_EQ(log.Errors(), c.errors);
        // The entry goes even when it could not be read, so the same key does not bring up the
        // error again.
        EXPECT_FALSE(caseStore.entries.contains("stack_2"));
    }
}

TEST_F(DynamicStackTest, AKeyWithNothingSavedRestoresNothing)
{
    DynamicStack& dropped = MakeDropped();
    dropped.SpawnFromSave("stack_1");
    EXPECT_EQ(Session::Contents(dropped.Stack()), (std::vector<std::string>{"-", "-", "-"}));
    // Looking up a missing key must not create an entry for it.
    EXPECT_TRUE(store.entries.empty());
}

TEST_F(DynamicStackTest, WithoutASerializerAStackIsFilledAndCollectedButNothingIsSaved)
{
    DynamicStack& dropped = MakeDropped();
    dropped.serializer.Reset();
    int collected = 0;
    dropped.OnStackCollected.Add(Engine::Delegate<>::Lambda(&collected, [&] { ++collected; }));

    dropped.SpawnFromCarrierInventory("stack_0", {ECarryable::Corpse, ECarryable::Corpse});
    run.Step();
    EXPECT_EQ(dropped.Stack().ItemsInStack(), 2);
    // The reference follows the node's lifetime and turns false once the node is destroyed, which
    // a plain C++ reference could not show.
    Engine::Ref<Engine::Node> node(dropped.GetNode());
    dropped.Stack().Empty();
    // Emptying raises the event at once, within the call; the node itself is checked after one
    // more step.
    EXPECT_EQ(collected, 1);
    run.Step();
    EXPECT_FALSE(node);
    EXPECT_TRUE(store.entries.empty());
}
