#include "model/item_carrying/ItemCarryingRegistration.h"

#include "ItemCarryingWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene_data/SceneLoader.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemOnDemandSpawner.h"
#include "model/item_carrying/CarryableItemSlotDumpWrap.h"
#include "model/item_carrying/CarryableItemSpawner.h"
#include "model/item_carrying/StackSpawner.h"

#include <gtest/gtest.h>

using namespace ItemCarryingTests;

TEST(ItemCarryingRegistration, SlotTargetTypeOperationsAreCallableByName)
{
    Model::ItemCarrying::RegisterItemCarryingComponents();
    const auto* info = Engine::ComponentRegistry::Instance().Find("Model.ItemCarrying.CarryableItemSlot");
    ASSERT_NE(info, nullptr);

    ItemCarryingWorld world;
    auto& slot = world.MakeSlot("S", {});
    auto& item = world.MakeItem("item");
    const Engine::Value corpse(static_cast<std::int32_t>(ECarryable::Corpse));

    info->FindOperation("AddTargetItemType")->invoke(slot, std::span<const Engine::Value>(&corpse, 1));
    EXPECT_TRUE(slot.CanAccept(item));
    info->FindOperation("RemoveTargetItemType")->invoke(slot, std::span<const Engine::Value>(&corpse, 1));
    EXPECT_FALSE(slot.CanAccept(item));
    slot.targetItemTypes = {ECarryable::Corpse};
    info->FindOperation("RestoreTargetItemTypes")->invoke(slot, {});
    EXPECT_TRUE(slot.CanAccept(item));
}

TEST(ItemCarryingRegistration, DumpAndSpawnerFieldsLoadFromSceneData)
{
    Model::ItemCarrying::RegisterItemCarryingComponents();
    auto document = nlohmann::json::parse(R"({"nodes": [
      {"name": "Grave", "components": [{"type": "CarryableItemDump", "fields": {
        "targetItemTypes": ["Corpse"], "placeTarget": "Grave/Target", "amountCanAccept": 8}}],
       "children": [{"name": "Target"}]},
      {"name": "Hole", "components": [
        {"type": "CarryableItemSlot", "fields": {"targetItemTypes": ["Corpse"]}},
        {"type": "CarryableItemSlotDumpWrap", "fields": {"_carryableItemSlot": "Hole"}}]},
      {"name": "Morgue", "components": [
        {"type": "CarryableItemSpawner", "fields": {"itemType": "Corpse", "recepients": ["Hole"]}},
        {"type": "StackSpawner", "fields": {"spawner": "Morgue"}},
        {"type": "CarryableItemOnDemandSpawner", "fields": {"recepients": ["Hole"]}}]}]})");
    ItemCarryingWorld world;
    Engine::SceneLoader loader;
    auto result = loader.Load(world.scene, document, "graves.json");
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);

    auto& dump = *world.scene.Find("Grave")->GetComponent<Model::ItemCarrying::CarryableItemDump>();
    EXPECT_EQ(dump.AmountCanAccept(), 8);
    EXPECT_EQ(&dump.Transform(), world.scene.Find("Grave/Target"));
    EXPECT_EQ(dump.targetItemTypes, std::vector<ECarryable>{ECarryable::Corpse});
    CarryableItemSlot* hole = world.scene.Find("Hole")->GetComponent<CarryableItemSlot>();
    EXPECT_EQ(world.scene.Find("Hole")->GetComponent<Model::ItemCarrying::CarryableItemSlotDumpWrap>()->_carryableItemSlot,
              hole);
    Engine::Node& morgue = *world.scene.Find("Morgue");
    auto& spawner = *morgue.GetComponent<Model::ItemCarrying::CarryableItemSpawner>();
    EXPECT_EQ(spawner.Recepients(), std::vector<Engine::Ref<CarryableItemSlot>>{hole});
    EXPECT_EQ(morgue.GetComponent<Model::ItemCarrying::StackSpawner>()->spawner, &spawner);
    EXPECT_EQ(morgue.GetComponent<Model::ItemCarrying::CarryableItemOnDemandSpawner>()->recepients.size(), 1u);
}
