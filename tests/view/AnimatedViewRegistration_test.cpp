/*
 * Loads two animated views from JSON scene data and checks that their designed fields arrive.
 * Registration comes first, then loading, then the view model's Initialize, and only then is the
 * item given a slot, whose position it must reach. The enable view is only checked for its loaded
 * key and panel reference.
 */
#include "view/AnimatedViewRegistration.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene_data/SceneLoader.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ItemCarryingRegistration.h"
#include "view/AnimatedEnableView.h"
#include "view/CarriableItemAnimatedView.h"
#include "view_model/CarriableItemVM.h"
#include "view_model/ViewModelRegistration.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(AnimatedViewRegistration, AnItemPresentedFromSceneDataFliesWithItsDesignedSettings)
{
    // The loader finds component types by the names in the JSON, so registration has to precede
    // Load.
    Model::ItemCarrying::RegisterItemCarryingComponents();
    ViewModel::RegisterViewModelComponents();
    View::RegisterAnimatedViewComponents();
    auto document = nlohmann::json::parse(R"({"nodes": [
      {"name": "Item", "components": [
        {"type": "CarryableItem"},
        {"type": "CarriableItemVM", "fields": {"carryableItem": "Item"}},
        {"type": "CarriableItemAnimatedView", "fields": {"baseViewModel": "Item",
          "lastSlotPropertyID": "Last slot", "newSlotPropertyID": "New slot", "delayIndexPropertyID": "Delay index",
          "placedCommandID": "Placed", "displacedCommandID": "Displaced",
          "_curve": [[0, 0], [1, 0]], "_scaleWhenSpawned": [0.5, 0.5, 0.5], "AnimationTime": 0.5,
          "DelayPerIndex": 0.1}}]},
      {"name": "Slot", "position": [2, 0, 0], "components": [{"type": "CarryableItemSlot"}]},
      {"name": "Badge"},
      {"name": "Carrier", "components": [{"type": "ItemCarrierVM"}]},
      {"name": "BadgeView", "components": [{"type": "AnimatedEnableView", "fields": {
        "baseViewModel": "Carrier", "propertyID": "Carries items", "_mainRectTransform": "Badge"}}]}]})");
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    Engine::SceneLoader loader;
    auto result = loader.Load(scene, document, "item.json");
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);

    Engine::Node& item = *scene.Find("Item");
    auto* view = item.GetComponent<View::CarriableItemAnimatedView>();
    EXPECT_EQ(view->DelayPerIndex, 0.1f);
    auto* badge = scene.Find("BadgeView")->GetComponent<View::AnimatedEnableView>();
    EXPECT_EQ(badge->_mainRectTransform.Get(), scene.Find("Badge"));
    EXPECT_EQ(badge->propertyID, "Carries items");

    // The item's activation event would call this by name.
    auto* vm = item.GetComponent<ViewModel::CarriableItemVM>();
    // Looked up and invoked through the registry instead of called directly, so the test also
    // covers the registration of "Initialize". The registry is asked for the qualified type name
    // here, while the JSON uses the short one.
    Engine::ComponentRegistry::Instance().Find("ViewModel.CarriableItemVM")->FindOperation("Initialize")->invoke(*vm, {});
    scene.Step(0.1f);
    EXPECT_TRUE(view->IsInitialized());

    item.GetComponent<Model::ItemCarrying::CarryableItem>()->SetCurrentSlot(
        scene.Find("Slot")->GetComponent<Model::ItemCarrying::CarryableItemSlot>());
    // The half scale is _scaleWhenSpawned from the data, applied as soon as the slot is set,
    // before the next step.
    EXPECT_EQ(item.LocalScale(), Engine::Vec3(0.5f));
    // One frame ends the delay of 0, then five of 0.1 seconds cover the AnimationTime of 0.5.
    for (int frame = 0; frame < 6; ++frame)
        scene.Step(0.1f);
    EXPECT_EQ(item.Position(), Engine::Vec3(2, 0, 0));
}
