#pragma once

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "gameplay/SceneReactionRegistration.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

namespace GameplayTesting {

// A slot that takes corpses, and corpses whose model (a child node) carries their controller.
struct SlotScene : testing::Test {
    SlotScene()
    {
        Gameplay::RegisterSceneReactionComponents();
        scene.SetRethrowExceptions(true);
    }

    Model::ItemCarrying::CarryableItemSlot& MakeSlot(Engine::Node& node)
    {
        return node.AddComponentWith<Model::ItemCarrying::CarryableItemSlot>(
            [](auto& slot) { slot.targetItemTypes = {Model::ItemCarrying::ECarryable::Corpse}; });
    }
    Model::ItemCarrying::CarryableItem& MakeCorpse(const std::string& name, Engine::Node* parent = nullptr)
    {
        Engine::Node& root = scene.CreateNode(name, parent);
        scene.CreateNode("Model", &root).AddComponent<Engine::Animator>();
        return root.AddComponent<Model::ItemCarrying::CarryableItem>();
    }
    static Engine::Animator& ControllerOf(Model::ItemCarrying::CarryableItem& item)
    {
        return *item.GetNode().Child(0).GetComponent<Engine::Animator>();
    }
    // The slot takes the item and the item's view reports its arrival.
    static void Arrive(Model::ItemCarrying::CarryableItemSlot& slot, Model::ItemCarrying::CarryableItem& item)
    {
        slot.AcceptItem(item);
        item.Placed();
    }
    // The slot frees the item and the item's view reports that it has left.
    static void Leave(Model::ItemCarrying::CarryableItemSlot& slot, Model::ItemCarrying::CarryableItem& item)
    {
        slot.FreeItem(item);
        item.Displaced(&slot);
    }

    Engine::ScopedLogCapture log;
    Testing::Recorder events;
    Engine::Scene scene;
};

} // namespace GameplayTesting
