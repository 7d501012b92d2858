/*
 * Checks what an item reports as it moves between places and in and out of activity. A recorder
 * turns events into strings, so one comparison covers which events came, how often and in what
 * order. It is attached either from the start or after the arranging steps, depending on whether
 * those should show up in the record.
 */
#include "model/item_carrying/CarryableItem.h"

#include "ItemCarryingWorld.h"

#include <gtest/gtest.h>

using namespace ItemCarryingTests;

TEST(CarryableItem, SettingCurrentSlotRaisesEveryTime)
{
    Recorder recorder; // outlives the scene, whose teardown deactivates the item
    ItemCarryingWorld world;
    auto& slot = world.MakeSlot("S");
    auto& item = world.MakeItem("item");
    recorder.Follow(item);

    // Repeating the same slot, or none, is not filtered out: four calls give four events, so
    // listeners must cope with an unchanged value.
    item.SetCurrentSlot(&slot);
    item.SetCurrentSlot(&slot);
    item.SetCurrentSlot(nullptr);
    item.SetCurrentSlot(nullptr);
    EXPECT_EQ(recorder.Take(),
              (std::vector<std::string>{"item slot:S", "item slot:S", "item slot:none", "item slot:none"}));
}

TEST(CarryableItem, CurrentSlotReadsNoneOnceThePlaceIsDestroyed)
{
    ItemCarryingWorld world;
    auto& slot = world.MakeSlot("S");
    auto& item = world.MakeItem("item");
    slot.AcceptItem(item);
    world.scene.DestroyImmediate(slot.GetNode());
    EXPECT_EQ(item.CurrentSlot(), nullptr);
    item.Placed(); // no place to tell
    EXPECT_EQ(item.DelayIndex()->Value(), 0);
}

TEST(CarryableItem, PlacedResetsDelayIndexBeforeTellingThePlace)
{
    Recorder recorder; // outlives the scene, whose teardown deactivates the item
    ItemCarryingWorld world;
    auto& slot = world.MakeSlot("S");
    auto& item = world.MakeItem("item");
    slot.AcceptItem(item);
    // Starts from a value other than 0 so that the reset is a real change. The recorder follows
    // the slot only after AcceptItem, which keeps the arranging out of the record.
    item.DelayIndex()->SetValue(2);
    recorder.Follow(slot);
    item.DelayIndex()->OnValueChanged().Add(
        Engine::Delegate<int>::Lambda(&recorder, [&](int v) { recorder.Note("delay:" + std::to_string(v)); }));

    item.Placed();
    // With no place given nobody is told, which is why the record holds a single displaced entry.
    item.Displaced(nullptr);
    item.Displaced(&slot);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"delay:0", "S placed:item", "S displaced:item"}));
}

TEST(CarryableItem, SceneEventsFollowActivation)
{
    Recorder recorder; // outlives the scene, whose teardown deactivates the item
    ItemCarryingWorld world;
    Engine::Node* node = nullptr;
    {
        // The setup scope holds back initialization until both handlers are attached; the first
        // "initialized" is raised when it closes.
        auto setup = world.scene.BeginSetup();
        node = &world.scene.CreateNode("item");
        auto& item = node->AddComponent<CarryableItem>();
        item.onInitialized.Add(Engine::Delegate<>::Lambda(&recorder, [&] { recorder.Note("initialized"); }));
        item.onCleanedUp.Add(Engine::Delegate<>::Lambda(&recorder, [&] { recorder.Note("cleaned up"); }));
    }
    node->SetActive(false); // back into its pool
    node->SetActive(true);  // taken out again
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"initialized", "cleaned up", "initialized"}));
}
