/*
 * Checks how a CarryableItemDump takes corpses from a carrier's stack, counts down the number it
 * still accepts, and passes arrived items on to the pool. DumpWorld wires a player, its detector
 * and a dump, fills the stack and logs events in order; Touch plays the contact that starts the
 * unloading. Acceptance and arrival are separate steps: the touch moves ownership and changes the
 * count, and a later Placed call frees and dumps the item. The last tests use a real serializer
 * over a fake preference store to follow the count between runs.
 */
#include "model/item_carrying/CarryableItemDump.h"

#include "ItemCarryingWorld.h"
#include "PooledItems.h"
#include "SavedWorld.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "model/abstract/IPersistentStateSerializer.h"
#include "model/item_carrying/CarryableDetector.h"
#include "model/item_carrying/ItemCarrier.h"

#include "support/FakePreferenceStore.h"

#include <gtest/gtest.h>

#include <map>

#include <optional>

using namespace ItemCarryingTests;
using Model::ItemCarrying::CarryableDetector;
using Model::ItemCarrying::CarryableItemDump;
using Model::ItemCarrying::ItemCarrier;

namespace {

// Stands in for the dump's serializer: records the counts written and serves one stored count.
class RecordingCountStore : public Engine::Object, public Model::Abstract::IPersistentStateSerializer {
public:
    // Each write is appended, so a test sees the sequence of saves and also an unwanted one, not
    // just the last value.
    std::vector<std::int32_t> saved;
    std::optional<std::int32_t> stored;

    const std::string& Key() const override { return key; }
    void SetKey(std::string value) override { key = std::move(value); }
    // An empty optional means nothing was saved, which leaves the dump with the amount set in the
    // scene.
    bool StateSerialized() const override { return stored.has_value(); }
    void RemoveState() override { stored.reset(); }

private:
    std::string GetStateText() const override { return {}; }
    std::int32_t GetStateInt() const override { return stored.value_or(0); }
    void SetStateText(const std::string&) override {}
    void SetStateInt(std::int32_t data) override { saved.push_back(data); }

    std::string key;
};

// A player whose stack holds `carried` pooled corpses, and a dump of corpses with a collider to touch.
struct DumpWorld {
    // Starts the scene first, then fills the stack and only then subscribes, so neither the start
    // nor the filling reaches the log. A negative amount makes the dump unlimited.
    void Build(std::int32_t amount, int carried, bool unloadingAllowed = true)
    {
        player = &world.MakeCarrier("player", 5);
        detector = &world.MakeDetector(*player);
        detector->unloadingToDumpsAllowed = unloadingAllowed;
        {
            // The braces end the setup guard before the step, once the dump's fields are all
            // assigned.
            auto setup = world.scene.BeginSetup();
            Engine::Node& node = world.scene.CreateNode("grave");
            dump = &node.AddComponent<CarryableItemDump>();
            dump->targetItemTypes = {ECarryable::Corpse};
            dump->placeTarget = world.scene.CreateNode("target", &node);
            dump->amountCanAccept = amount;
            dump->serializer = &store;
            node.AddComponent<Engine::Collider>();
        }
        world.Step();
        // Slot i receives corpse i + 1, so with five carried the topmost is corpse 5.
        for (int i = 0; i < carried; ++i)
            ItemCarryingWorld::SlotOf(player->Stack(), i).AcceptItem(items.Take(player->GetNode()));
        // Lines from the dump's slot events carry the name of the target node, while the dumped
        // lines below name the grave.
        recorder.Follow(*dump);
        using Handler = Engine::Delegate<CarryableItem&>;
        // Reads the index at the moment of acceptance, when the dump has already set it: 0 for the
        // first item of a touch, 1 for the next.
        dump->OnItemAccepted().Add(Handler::Lambda(&recorder, [this](CarryableItem& item) {
            recorder.Note("delay:" + std::to_string(item.DelayIndex()->Value()));
        }));
        dump->OnItemDumped.Add(Handler::Lambda(&recorder, [this](CarryableItem& item) {
            recorder.Note("grave dumped:" + NameOf(item));
        }));
        dump->OnAmountCanAcceptChanged.Add(Engine::Delegate<std::int32_t>::Lambda(
            &recorder, [this](std::int32_t count) { recorder.Note("count:" + std::to_string(count)); }));
        dump->OnFull.Add(Engine::Delegate<>::Lambda(&recorder, [this] { recorder.Note("full"); }));
    }

    void Touch() { detector->OnContactEnter(ItemCarryingWorld::ColliderOf(*dump)); }
    std::vector<std::string> Carried() { return ItemCarryingWorld::Contents(player->Stack()); }

    Recorder recorder; // both outlive the scene
    RecordingCountStore store;
    ItemCarryingWorld world;
    PooledItems items{world.scene};
    ItemCarrier* player = nullptr;
    CarryableDetector* detector = nullptr;
    CarryableItemDump* dump = nullptr;
};

} // namespace

TEST(CarryableItemDump, ACountingDumpTakesTheTopItemsUntilFull)
{
    DumpWorld w;
    w.Build(2, 5);
    w.Touch();

    // For each item the acceptance comes before the new count, and full follows the count that
    // reached zero. The count runs 2, 1, 0, so corpse 3 stays with the carrier.
    EXPECT_EQ(w.recorder.Take(), (std::vector<std::string>{"target accepted:corpse 5", "delay:0", "count:1",
                                                         "target accepted:corpse 4", "delay:1", "count:0", "full"}));
    EXPECT_EQ(w.Carried(), (std::vector<std::string>{"corpse 1", "corpse 2", "corpse 3", "-", "-"}));
    EXPECT_EQ(w.dump->AmountCanAccept(), 0);
    EXPECT_EQ(w.store.saved, (std::vector<std::int32_t>{1, 0}));

    w.Touch();
    EXPECT_TRUE(w.recorder.Take().empty()) << "a full dump refuses everything";
    EXPECT_EQ(w.player->Stack().ItemsInStack(), 3);
}

// Cases of one touch: what the dump takes, what the carrier keeps, and whether anything counted.
TEST(CarryableItemDump, TouchingADump)
{
    struct Case {
        const char* name;
        std::int32_t amount;
        int carried;
        bool unloadingAllowed;
        int kept;
        std::int32_t countAfter;
    };
    const Case cases[] = {
        {"unlimited takes all and never counts", -1, 4, true, 0, -1},
        {"full keeps everything", 0, 3, true, 3, 0},
        {"empty stack", 5, 0, true, 0, 5},
        {"unloading not allowed", 5, 3, false, 3, 5},
        {"room for more than carried", 5, 2, true, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DumpWorld fresh;
        fresh.Build(c.amount, c.carried, c.unloadingAllowed);
        fresh.Touch();
        EXPECT_EQ(fresh.player->Stack().ItemsInStack(), c.kept);
        EXPECT_EQ(fresh.dump->AmountCanAccept(), c.countAfter);
        const auto log = fresh.recorder.Take();
        // Full is expected only from a dump that went from a positive amount to zero. The row that
        // starts at 0 was full already and must stay quiet.
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.starts_with("full"); }),
                  c.countAfter == 0 && c.amount > 0 ? 1 : 0);
        if (c.amount < 0) {
            EXPECT_TRUE(fresh.store.saved.empty());
            EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.starts_with("count"); }), 0);
        }
    }
}

TEST(CarryableItemDump, AnArrivedItemIsFreedDumpedAndBackInItsPool)
{
    DumpWorld w;
    w.Build(-1, 2);
    w.Touch();
    // The item was taken from the pool under the player's node and is still found there, since
    // acceptance changes its slot and not its parent.
    CarryableItem& top = *w.world.scene.Find("player/corpse 2")->GetComponent<CarryableItem>();
    EXPECT_EQ(top.CurrentSlot(), w.dump) << "between acceptance and arrival the item belongs to the dump";
    w.recorder.Take();

    top.Placed();
    EXPECT_EQ(w.recorder.Take(), (std::vector<std::string>{"target freed:corpse 2", "grave dumped:corpse 2",
                                                         "target placed:corpse 2"}))
        << "the dumping step was subscribed on start, before the recorder";
    EXPECT_EQ(top.CurrentSlot(), nullptr);
    EXPECT_TRUE(w.items.IsIdle(top));
    EXPECT_EQ(&w.items.Take(w.world.scene.Root(0)), &top) << "the next spawn reuses it";
}

TEST(CarryableItemDump, AcceptingAnItemItCannotTakeThrowsBeforeAnythingChanges)
{
    DumpWorld w;
    w.Build(0, 1);
    CarryableItem& item = *ItemCarryingWorld::SlotOf(w.player->Stack(), 0).Item();
    try {
        // Called directly because a touch on a full dump passes without an exception.
        w.dump->AcceptItem(item);
        FAIL() << "expected an exception";
    } catch (const Engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "[CarryableItemSlot] ATTEMPT TO ACCEPT ITEM Corpse TO A SLOT");
    }
    EXPECT_EQ(item.CurrentSlot(), &ItemCarryingWorld::SlotOf(w.player->Stack(), 0));
    EXPECT_TRUE(w.recorder.Take().empty());
    EXPECT_EQ(w.dump->AmountCanAccept(), 0);
}

TEST(CarryableItemDump, WritingTheCountClosesAndReopensSilentlyAndSaves)
{
    DumpWorld w;
    w.Build(2, 1);
    // Setting the count by hand saves it but raises neither the count event nor full. Going from 0
    // to 3 makes the dump accept again.
    w.dump->SetAmountCanAccept(0);
    EXPECT_FALSE(w.dump->CanAccept(*ItemCarryingWorld::SlotOf(w.player->Stack(), 0).Item()));
    w.dump->SetAmountCanAccept(3);
    EXPECT_TRUE(w.dump->CanAccept(*ItemCarryingWorld::SlotOf(w.player->Stack(), 0).Item()));
    EXPECT_TRUE(w.recorder.Take().empty());
    EXPECT_EQ(w.store.saved, (std::vector<std::int32_t>{0, 3}));
}

TEST(CarryableItemDump, AStoredCountIsTakenOnStartWithoutSavingOrEvents)
{
    DumpWorld w;
    // Has to be in place before Build, whose step restores the count: 1 replaces the scene's 8.
    w.store.stored = 1;
    w.Build(8, 2);
    EXPECT_EQ(w.dump->AmountCanAccept(), 1);
    EXPECT_TRUE(w.store.saved.empty());
    w.Touch();
    // One place is left, so corpse 2 takes it and the dump is full after a single item.
    EXPECT_EQ(w.recorder.Take(), (std::vector<std::string>{"target accepted:corpse 2", "delay:0", "count:0", "full"}));
}

// Through a real serializer and the preference-store layout, over two runs of the game.
TEST(CarryableItemDump, ACountOfThreeThatTookTwoResumesFromOneAndIsFullAfterOneMore)
{
    using Entries = std::map<std::string, Testing::FakePreferenceStore::Entry>;
    // Declared outside the block, so it survives the first session and is what the second one
    // starts from.
    Testing::FakePreferenceStore store;
    {
        SavedStateTests::Session run(store);
        ItemCarrier& player = run.MakeCarrier("player", 2);
        CarryableItemDump& grave = run.MakeDump("grave", 3, "grave_0");
        run.Step();
        EXPECT_TRUE(store.entries.empty()) << "a count never changed is not stored";
        run.GiveCorpses(player, 2);
        SavedStateTests::Session::DetectorOf(player).OnContactEnter(SavedStateTests::Session::ColliderOf(grave));
        // 3 - 2 = 1, which is the value the second run has to find.
        EXPECT_EQ(grave.AmountCanAccept(), 1);
    }
    EXPECT_EQ(store.entries, (Entries{{"grave_0", 1}, {"grave_0_DataType", "System.Int32"}}));

    SavedStateTests::Session run(store);
    ItemCarrier& player = run.MakeCarrier("player", 2);
    CarryableItemDump& grave = run.MakeDump("grave", 3, "grave_0");
    std::vector<std::string> events;
    // Subscribed before the step, so an event raised by the restore would be caught.
    grave.OnAmountCanAcceptChanged.Add(Engine::Delegate<std::int32_t>::Lambda(
        &events, [&](std::int32_t count) { events.push_back("count:" + std::to_string(count)); }));
    grave.OnFull.Add(Engine::Delegate<>::Lambda(&events, [&] { events.push_back("full"); }));
    run.Step();
    EXPECT_EQ(grave.AmountCanAccept(), 1);
    EXPECT_TRUE(events.empty()) << "the restore raises nothing";

    run.GiveCorpses(player, 2);
    SavedStateTests::Session::DetectorOf(player).OnContactEnter(SavedStateTests::Session::ColliderOf(grave));
    EXPECT_EQ(events, (std::vector<std::string>{"count:0", "full"}));
    EXPECT_EQ(player.Stack().ItemsInStack(), 1) << "the full grave took one item only";
    // The count reaches 1 - 1 = 0 and is stored as 0 rather than removed, so the grave's full
    // state is saved too.
    EXPECT_EQ(store.entries, (Entries{{"grave_0", 0}, {"grave_0_DataType", "System.Int32"}}));
}

TEST(CarryableItemDump, ACountTheRepositoryCannotReadLeavesTheSceneCountAndTheEntry)
{
    Testing::FakePreferenceStore store;
    // The value itself is a number, but the type entry beside it names a type the repository
    // refuses, so the 2 is not used and the dump keeps the 5 from the scene.
    store.entries = {{"grave_0", 2}, {"grave_0_DataType", "System.Object"}};
    Engine::ScopedLogCapture log;
    SavedStateTests::Session run(store);
    CarryableItemDump& grave = run.MakeDump("grave", 5, "grave_0");
    run.Step();
    EXPECT_EQ(grave.AmountCanAccept(), 5);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"[CarryableItemDump] The saved count under key \"grave_0\" cannot "
                                                     "be read: [PlayerPrefsRepository] INVALID DATA TYPE FOR KEY "
                                                     "\"grave_0\"; the dump starts from 5"});
    EXPECT_EQ(store.entries.at("grave_0_DataType"), Testing::FakePreferenceStore::Entry("System.Object"));
}
