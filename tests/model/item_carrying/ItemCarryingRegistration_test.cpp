/*
 * Checks that the item-carrying components can be created, wired and operated by name, as scene
 * data does it. One test looks up a component type in the registry and invokes its operations; the
 * others parse JSON scenes, load them and compare the resulting fields with the nodes found by
 * path. The last one also writes a template file to a temporary folder and follows a reference to
 * it. Registration has to come before any lookup or load, and each test does its own, so repeating
 * it within one process must do no harm.
 */
#include "model/item_carrying/ItemCarryingRegistration.h"

#include "ItemCarryingWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene_data/TemplateLibrary.h"
#include "model/item_carrying/DynamicStack.h"
#include "model/item_carrying/DynamicStackManager.h"
#include "persistence/PersistenceRegistration.h"
#include "persistence/PersistentStateSerializer.h"
#include "support/TempFolder.h"
#include "engine/scene_data/SceneLoader.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemOnDemandSpawner.h"
#include "model/item_carrying/CarryableItemSlotDumpWrap.h"
#include "model/item_carrying/CarryableItemSpawner.h"
#include "model/item_carrying/StackSpawner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using namespace ItemCarryingTests;

TEST(ItemCarryingRegistration, SlotTargetTypeOperationsAreCallableByName)
{
    Model::ItemCarrying::RegisterItemCarryingComponents();
    const auto* info = Engine::ComponentRegistry::Instance().Find("Model.ItemCarrying.CarryableItemSlot");
    ASSERT_NE(info, nullptr);

    ItemCarryingWorld world;
    // With no target types the slot accepts nothing, so the first CanAccept below can only come
    // from the invoked operation.
    auto& slot = world.MakeSlot("S", {});
    auto& item = world.MakeItem("item");
    // Operations take generic values, and an enum argument travels as its 32-bit number.
    const Engine::Value corpse(static_cast<std::int32_t>(ECarryable::Corpse));

    info->FindOperation("AddTargetItemType")->invoke(slot, std::span<const Engine::Value>(&corpse, 1));
    EXPECT_TRUE(slot.CanAccept(item));
    info->FindOperation("RemoveTargetItemType")->invoke(slot, std::span<const Engine::Value>(&corpse, 1));
    EXPECT_FALSE(slot.CanAccept(item));
    // Removing the type left the slot refusing corpses. The field is filled again and the restore
    // operation, which takes no arguments, makes the slot accept the types listed there.
    slot.targetItemTypes = {ECarryable::Corpse};
    info->FindOperation("RestoreTargetItemTypes")->invoke(slot, {});
    EXPECT_TRUE(slot.CanAccept(item));
}

TEST(ItemCarryingRegistration, DumpAndSpawnerFieldsLoadFromSceneData)
{
    Model::ItemCarrying::RegisterItemCarryingComponents();
    // Enums are written by name and references by node path. The type of the field decides what a
    // path yields: "Hole" gives the slot component on that node, "Grave/Target" the node itself. A
    // component may also name its own node, as the StackSpawner on "Morgue" does to reach the
    // spawner beside it.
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
    // Stops here on a load error, printing the messages, since the lines below dereference nodes
    // and components without checking them.
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);

    auto& dump = *world.scene.Find("Grave")->GetComponent<Model::ItemCarrying::CarryableItemDump>();
    EXPECT_EQ(dump.AmountCanAccept(), 8);
    // The dump reports its place target as its transform, not the node it sits on.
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

// The serializers of slots, dumps and the dropped-stack manager are named by path; the dropped-stack template by
// its file, whose root wires its own serializer, spawner and stack.
TEST(ItemCarryingRegistration, SavedStateFieldsLoadFromSceneData)
{
    // The scene and the template mix serializers with item-carrying components, so both modules
    // have to be registered before loading.
    Persistence::RegisterPersistenceComponents();
    Model::ItemCarrying::RegisterItemCarryingComponents();
    TestSupport::TempFolder assets;
    std::filesystem::create_directories(assets.Path() / "templates");
    // The stream is a temporary that is closed at the end of this statement, so the file is
    // complete on disk before the loader opens it.
    std::ofstream(assets.Path() / "templates/dropped.json") << R"({"nodes": [{"name": "DroppedStack",
      "position": [0, 0.05, 0], "components": [
        {"type": "DynamicStack", "fields": {
          "serializer": "DroppedStack", "spawner": "DroppedStack", "itemStack": "DroppedStack"}},
        {"type": "PersistentStateSerializer"},
        {"type": "CarryableItemOnDemandSpawner", "fields": {"recepients": ["DroppedStack/Slot0"]}},
        {"type": "ItemStack", "fields": {"slots": ["DroppedStack/Slot0"]}}],
      "children": [{"name": "Slot0", "components": [
        {"type": "CarryableItemSlot", "fields": {"targetItemTypes": ["Corpse"]}}]}]}]})";
    // "World" names its own node for the serializer and gives the template as a path relative to
    // the assets folder. The keys differ from node to node, so a serializer wired to the wrong
    // owner would be noticed.
    auto document = nlohmann::json::parse(R"({"nodes": [
      {"name": "World", "components": [
        {"type": "PersistentStateSerializer", "fields": {"Key": "stacks"}},
        {"type": "DynamicStackManager", "fields": {
          "serializer": "World", "keyPrefix": "stack_", "dynamicStackPrefab": "templates/dropped.json"}}]},
      {"name": "Shelf", "components": [
        {"type": "PersistentStateSerializer", "fields": {"Key": "shelf"}},
        {"type": "CarryableItemSlot", "fields": {"targetItemTypes": ["Corpse"], "serializer": "Shelf"}}]},
      {"name": "Grave", "components": [
        {"type": "PersistentStateSerializer", "fields": {"Key": "grave"}},
        {"type": "CarryableItemDump", "fields": {"placeTarget": "Grave", "serializer": "Grave"}}]}]})");
    Engine::Scene scene;
    // The scene refers to a template file, so the loader is given a library rooted at the
    // temporary folder. The library is passed by address and has to outlive the loader.
    Engine::TemplateLibrary library(assets.Path());
    Engine::SceneLoader loader(&library);
    auto result = loader.Load(scene, document, "world.json");
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);

    // Returns the interface pointer, the type the serializer fields are compared as, so the checks
    // below compare the identity of the object and not merely its presence.
    auto serializerOn = [&](const char* path) -> Model::Abstract::IPersistentStateSerializer* {
        return scene.Find(path)->GetComponent<Persistence::PersistentStateSerializer>();
    };
    auto& manager = *scene.Find("World")->GetComponent<Model::ItemCarrying::DynamicStackManager>();
    EXPECT_EQ(manager.serializer.Get(), serializerOn("World"));
    EXPECT_EQ(manager.serializer->Key(), "stacks");
    EXPECT_EQ(manager.keyPrefix, "stack_");
    // The template must be present before its root is dereferenced below.
    ASSERT_TRUE(manager.dynamicStackPrefab);
    // The height comes from the template file's own position, which shows that its node data was
    // read and not just its path stored.
    EXPECT_FLOAT_EQ(manager.dynamicStackPrefab.Root().Position().y, 0.05f);
    // These references were written as paths inside the template, "DroppedStack" and
    // "DroppedStack/Slot0", and have to resolve among the template's own nodes, as the scene has
    // none with those names.
    auto& dropped = *manager.dynamicStackPrefab.Root().GetComponent<Model::ItemCarrying::DynamicStack>();
    EXPECT_NE(dropped.serializer.Get(), nullptr);
    EXPECT_NE(dropped.spawner.Get(), nullptr);
    EXPECT_EQ(dropped.itemStack->Slots().size(), 1u);
    EXPECT_EQ(scene.Find("Shelf")->GetComponent<CarryableItemSlot>()->serializer.Get(), serializerOn("Shelf"));
    EXPECT_EQ(scene.Find("Grave")->GetComponent<Model::ItemCarrying::CarryableItemDump>()->serializer.Get(),
              serializerOn("Grave"));
}
