/*
 * Follows a pooled item through its whole round: settings with one template are installed as
 * pools, a level is loaded from JSON, its spawners fill two slots, and one item goes through the
 * dump back to its pool. The order of the setup matters: component types are registered before the
 * level names them, the container is installed in the scene first, and the pools exist before the
 * spawners start.
 */
#include "persistence/settings/PoolingInstaller.h"

#include "engine/inject/Container.h"
#include "engine/scene/Scene.h"
#include "engine/scene_data/SceneLoader.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ItemCarryingRegistration.h"
#include "model/prefab_management/ObjectsFactory.h"
#include "model/prefab_management/PoolingSystem.h"
#include "model/prefab_management/PrefabInstance.h"
#include "persistence/settings/CarryableItemsSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Model::ItemCarrying::CarryableItem;
using Model::ItemCarrying::CarryableItemSlot;
using Model::ItemCarrying::ECarryable;

// Installed before the level loads, the pools serve the level's spawners from their first start on, and a
// dumped item goes back to the pool of its type.
TEST(PoolingInstaller, ALevelsSpawnersAndDumpsUseThePoolsOfTheSettings)
{
    Model::ItemCarrying::RegisterItemCarryingComponents();
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    Engine::Container container;
    container.Install(scene);
    Persistence::Settings::CarryableItemsSettings settings;
    // The root carries a PrefabInstance beside the item, the component whose Push needs a pool to
    // return to.
    settings.Data.push_back({ECarryable::Corpse, Engine::ObjectTemplate::WithRoot("Corpse", [](Engine::Node& root) {
                                 root.AddComponent<CarryableItem>();
                                 root.AddComponent<Model::Prefab_management::PrefabInstance>();
                             })});

    PoolingSystem& system = Persistence::Settings::PoolingInstaller::Install(settings, container, scene);
    // The container must hand out the very system that Install returned, not a second one without
    // the pools.
    EXPECT_EQ(container.Resolve<PoolingSystem>(), &system);
    EXPECT_NE(container.Resolve<ObjectsFactory>(), nullptr);
    ASSERT_NE(system.Get(ECarryable::Corpse), nullptr);

    Engine::SceneLoader loader;
    auto result = loader.Load(scene, nlohmann::json::parse(R"({"nodes": [
      {"name": "Morgue", "components": [
        {"type": "CarryableItemSpawner", "fields": {"itemType": "Corpse", "recepients": ["Morgue/A", "Morgue/B"]}},
        {"type": "StackSpawner", "fields": {"spawner": "Morgue"}}],
       "children": [
        {"name": "A", "components": [{"type": "CarryableItemSlot", "fields": {"targetItemTypes": ["Corpse"]}}]},
        {"name": "B",
         "components": [{"type": "CarryableItemSlot", "fields": {"targetItemTypes": ["Corpse"]}}]}]},
      {"name": "Grave", "components": [{"type": "CarryableItemDump", "fields": {
        "targetItemTypes": ["Corpse"], "placeTarget": "Grave"}}]}]})"),
                              "level.json");
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);
    // One step is enough for the spawners to start and fill both slots listed by path under
    // "recepients".
    scene.Step(scene.FixedDeltaTime());

    auto& slot = *scene.Find("Morgue/A")->GetComponent<CarryableItemSlot>();
    ASSERT_TRUE(slot.Occupied());
    EXPECT_TRUE(scene.Find("Morgue/B")->GetComponent<CarryableItemSlot>()->Occupied());
    // Taken while the slot still holds the item, since the slot is emptied below.
    CarryableItem& item = *slot.Item();

    auto& dump = *scene.Find("Grave")->GetComponent<Model::ItemCarrying::CarryableItemDump>();
    // The item changes hands in three steps: the slot lets go of it, the dump accepts it, and
    // Placed tells that it has arrived. Its return to the pool is checked after the last step.
    slot.FreeItem(item);
    dump.AcceptItem(item);
    item.Placed();
    // Returning to the pool moves the node under "Corpse pool" and deactivates it without
    // destroying it, so the reference to the item is still usable here.
    EXPECT_EQ(item.GetNode().Parent(), scene.Find("Pooling system/Corpse pool"));
    EXPECT_FALSE(item.GetNode().ActiveSelf());
}
