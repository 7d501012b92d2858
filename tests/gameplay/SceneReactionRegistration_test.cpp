/*
 * Covers the path from names in scene data to running reactions. One test looks up operations in
 * the component registry; the other loads a grave from JSON, lets a corpse arrive and watches the
 * nodes its events switch. Registration has to come before both, since the components and their
 * operations are found by name.
 */
#include "gameplay/SceneReactionRegistration.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene_data/EngineComponents.h"
#include "engine/scene_data/SceneLoader.h"
#include "gameplay/GraveListener.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ItemCarryingRegistration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using testing::ElementsAre;

namespace {

struct OperationCase {
    const char* type;
    const char* operation;
};

const OperationCase kOperations[] = {
    {"Gameplay.PlayerDamage", "ReceiveDamage"},   {"Gameplay.EnableAnimLayer", "EnableLayer"},
    {"Gameplay.EnableAnimLayer", "DisableLayer"}, {"Gameplay.DisableChild", "DisableWithTimer"},
    {"Gameplay.DisableChild", "DisableChildObject"},
};

// A grave whose listener lights a candle on every arrival and hides the headstone's glow when the timer ends.
constexpr const char* kGrave = R"({"nodes": [
  {"name": "Grave", "components": [
    {"type": "CarryableItemSlot"},
    {"type": "GraveListener", "fields": {"_slot": "Grave", "_timer": 0.5,
      "_onCorpsePlaced": [{"node": "Grave/Candle", "component": "Node", "operation": "SetActive", "args": [true]}],
      "_onTimerEnds": [{"node": "Grave/Glow", "component": "Node", "operation": "SetActive", "args": [false]}]}}],
   "children": [{"name": "Candle", "active": false}, {"name": "Glow"}]},
  {"name": "Corpse", "components": [{"type": "CarryableItem"}]}]})";

} // namespace

TEST(SceneReactionRegistration, OperationsCallableByNameAreRegistered)
{
    Gameplay::RegisterSceneReactionComponents();
    // ASSERT_NE returns from the whole test, so the first missing name also skips the cases after
    // it; the trace tells which one it was.
    for (const OperationCase& c : kOperations) {
        SCOPED_TRACE(std::string(c.type) + "." + c.operation);
        const Engine::ComponentTypeInfo* type = Engine::ComponentRegistry::Instance().Find(std::string_view(c.type));
        ASSERT_NE(type, nullptr);
        const Engine::OperationInfo* operation = type->FindOperation(c.operation);
        ASSERT_NE(operation, nullptr);
        // Zero arity means an event entry can call the operation without giving any arguments.
        EXPECT_EQ(operation->arity, 0u);
    }
}

TEST(SceneReactionRegistration, AGraveFromSceneDataReactsToAnArrival)
{
    // The grave mixes components from several modules, so each module registers its types before
    // the loader meets their names.
    Engine::RegisterEngineComponents();
    Model::ItemCarrying::RegisterItemCarryingComponents();
    Gameplay::RegisterSceneReactionComponents();
    Engine::ScopedLogCapture log;
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    Engine::SceneLoader loader;
    auto result = loader.Load(scene, nlohmann::json::parse(kGrave), "grave.json");
    // The loader reports its errors in the result, so they are printed here; going on would
    // dereference nodes that may not exist.
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);
    scene.Step(0.25f);

    auto& slot = *scene.Find("Grave")->GetComponent<Model::ItemCarrying::CarryableItemSlot>();
    auto& corpse = *scene.Find("Corpse")->GetComponent<Model::ItemCarrying::CarryableItem>();
    // The slot is told to take corpses before it is offered one.
    slot.AddTargetItemType(Model::ItemCarrying::ECarryable::Corpse);
    slot.AcceptItem(corpse);
    // The arrival is made by hand in two calls: the slot accepts the item, then the item reports
    // that it has been placed. The candle is checked without a step in between, so _onCorpsePlaced
    // has to be raised within these calls.
    corpse.Placed();
    EXPECT_TRUE(scene.Find("Grave/Candle")->ActiveSelf());
    EXPECT_TRUE(scene.Find("Grave/Glow")->ActiveSelf());
    // Two frames of 0.25 s cover the _timer of 0.5 s. The glow was still on just before them, so
    // it is the timer's end that hides it and not the arrival.
    scene.Step(0.25f);
    scene.Step(0.25f);
    EXPECT_FALSE(scene.Find("Grave/Glow")->ActiveSelf());
    // ElementsAre wants exactly these two lines in this order, so a second arrival or a swapped
    // start would fail.
    EXPECT_THAT(log.Infos(), ElementsAre("coroutine started", "corpse placed"));
    EXPECT_TRUE(log.Errors().empty());
}
