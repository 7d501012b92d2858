#include "model/abstract/IPersistentStateSerializer.h"

#include "engine/core/Log.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "model/item_carrying/SavedWorld.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace SavedStateTests;

namespace {

std::unique_ptr<Engine::SqlitePreferenceStore> OpenSave(const std::filesystem::path& path)
{
    auto opened = Engine::SqlitePreferenceStore::Open(path);
    EXPECT_TRUE(opened) << opened.error;
    return std::move(opened.store);
}

// The world of one level, built the same way at every start, as the scene data would build it.
struct Level {
    explicit Level(Engine::IPreferenceStore& store) : run(store)
    {
        morgue = &run.MakeStack("Morgue", {"morgue_0", "morgue_1"});
        for (const auto& slot : morgue->Slots())
            slot->GetNode().AddComponent<Engine::Collider>();
        shelf = &run.MakeSlot("Shelf", "shelf");
        grave = &run.MakeDump("Grave", 5, "grave");
        manager = &run.MakeManager("stacks", "stack_");
        player = &run.MakeCarrier("Player", 3);
        player->GetNode().SetPosition({100, 0, 100}); // touches only what the test makes it touch
    }

    void Touch(Engine::Component& other)
    {
        Session::DetectorOf(*player).OnContactEnter(Session::ColliderOf(other));
    }
    CarryableItem& FreshCorpse()
    {
        return *run.corpsePool->Pop(run.scene.CreateNode("Spawner")).GetNode().GetComponent<CarryableItem>();
    }

    Session run;
    ItemStack* morgue = nullptr;
    CarryableItemSlot* shelf = nullptr;
    CarryableItemDump* grave = nullptr;
    DynamicStackManager* manager = nullptr;
    ItemCarrier* player = nullptr;
};

} // namespace

// Slot contents, dump counts and dropped stacks written by one run of the game read back exactly at the next
// start, through the serializers and the preference-store layout, on a real save file.
TEST(IPersistentStateSerializer, AWorldSavedWhilePlayingIsTheWorldFoundAtTheNextStart)
{
    TestSupport::TempFolder folder;
    Engine::ScopedLogCapture log;
    auto store = OpenSave(folder.File());
    ASSERT_TRUE(store);
    {
        Level level(*store);
        level.run.Step();
        // A spawner fills the morgue and the shelf.
        level.morgue->Slots()[0]->AcceptItem(level.FreshCorpse());
        level.morgue->Slots()[1]->AcceptItem(level.FreshCorpse());
        level.shelf->AcceptItem(level.FreshCorpse());
        // The player takes the morgue's top corpse, picks up two more and unloads all three into the grave.
        level.Touch(*level.morgue->Slots()[1]);
        level.run.GiveCorpses(*level.player, 2);
        level.Touch(*level.grave);
        ASSERT_EQ(level.grave->AmountCanAccept(), 2);
        // Then takes the morgue's last corpse, picks up one more and drops both.
        level.Touch(*level.morgue->Slots()[0]);
        level.run.GiveCorpses(*level.player, 1);
        level.manager->SpawnStack({6, 40, -3}, level.player);
        level.run.Step();
        ASSERT_FALSE(level.player->Stack().HasItems());
    } // the game quits: every object is dropped
    store.reset();

    store = OpenSave(folder.File());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"grave", "grave_DataType", "morgue_0_DataType",
                                                       "morgue_1_DataType", "shelf", "shelf_DataType", "stack_0",
                                                       "stack_0_DataType", "stacks", "stacks_DataType"}))
        << "nothing else is stored";
    EXPECT_EQ(store->GetString("stacks"), "0@(6.00000000, 0.25000000, -3.00000000)");
    EXPECT_EQ(store->GetString("stacks_DataType"), "System.String");
    EXPECT_EQ(store->GetString("stack_0"), "Corpse,Corpse");
    EXPECT_EQ(store->GetInt("grave"), 2);
    EXPECT_EQ(store->GetString("grave_DataType"), "System.Int32");
    EXPECT_EQ(store->GetString("shelf"), "Corpse");

    Level level(*store);
    level.run.Step();
    level.run.Step();
    EXPECT_EQ(Session::Contents(*level.morgue), (std::vector<std::string>{"-", "-"}));
    ASSERT_TRUE(level.shelf->Occupied());
    EXPECT_EQ(level.shelf->Item()->ItemType(), ECarryable::Corpse);
    EXPECT_EQ(level.grave->AmountCanAccept(), 2);
    ASSERT_EQ(level.manager->Stacks().size(), 1u);
    DynamicStack& dropped = *level.manager->Stacks().at(0);
    EXPECT_EQ(dropped.GetNode().Position(), Engine::Vec3(6, Session::kTemplateHeight, -3));
    EXPECT_EQ(Session::Contents(dropped.Stack()), (std::vector<std::string>{"Corpse", "Corpse", "-"}));
    EXPECT_EQ(store->GetString("stack_0"), "Corpse,Corpse");
    EXPECT_EQ(store->GetString("stacks"), "0@(6.00000000, 0.25000000, -3.00000000)");
    EXPECT_TRUE(log.Errors().empty()) << testing::PrintToString(log.Errors());
}
