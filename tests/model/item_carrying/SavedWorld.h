#pragma once

#include "engine/core/Math.h"
#include "engine/inject/Container.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/IPreferenceStore.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scene.h"
#include "model/item_carrying/CarryableDetector.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemOnDemandSpawner.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/DynamicStack.h"
#include "model/item_carrying/DynamicStackManager.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemCarryingRegistration.h"
#include "model/item_carrying/ItemStack.h"
#include "model/prefab_management/ObjectsFactory.h"
#include "model/prefab_management/PoolingSystem.h"
#include "model/prefab_management/PrefabInstance.h"
#include "model/prefab_management/PrefabInstancePool.h"
#include "persistence/PersistenceRegistration.h"
#include "persistence/PersistentStateSerializer.h"
#include "persistence/repositories/PlayerPrefsRepository.h"

#include <memory>
#include <string>
#include <vector>

namespace SavedStateTests {

using Model::ItemCarrying::CarryableDetector;
using Model::ItemCarrying::CarryableItem;
using Model::ItemCarrying::CarryableItemDump;
using Model::ItemCarrying::CarryableItemOnDemandSpawner;
using Model::ItemCarrying::CarryableItemSlot;
using Model::ItemCarrying::DynamicStack;
using Model::ItemCarrying::DynamicStackManager;
using Model::ItemCarrying::ECarryable;
using Model::ItemCarrying::ItemCarrier;
using Model::ItemCarrying::ItemStack;
using Persistence::PersistentStateSerializer;

// One run of the game over a preference store that outlives it: a scene with the dependency container, a pool
// of corpses and the dropped-stack template, as the composition root builds them. Destroying the session is
// quitting the game; a new session on the same store is the next start.
class Session {
public:
    static constexpr float kTemplateHeight = 0.25f;
    static constexpr int kDroppedSlots = 3;

    explicit Session(Engine::IPreferenceStore& store) : store(store), repository(store)
    {
        scene.SetRethrowExceptions(true);
        Persistence::DeclarePersistenceInjections(container);
        Model::ItemCarrying::DeclareItemCarryingInjections(container);
        container.Bind<Persistence::PersistentStateSerializer::StateRepository>(repository);
        container.Bind<ObjectsFactory>(factory);
        container.Install(scene);

        Engine::Node& handle = scene.CreateNode("Pool");
        pooling = &scene.CreateNode("Pools").AddComponent<PoolingSystem>();
        auto pools = std::make_shared<PoolingSystem::ObjectPools>();
        corpsePool = std::make_shared<Model::Prefab_management::PrefabInstancePool>(
            std::make_shared<Model::Prefab_management::PrefabInstanceStack>(), corpse, handle);
        (*pools)[ECarryable::Corpse] = corpsePool;
        pooling->Initialize(nullptr, pools);
        container.Bind<PoolingSystem>(*pooling);
    }

    // A frame as the game plays it: stepped, then committed to the save.
    void Step()
    {
        scene.Step(scene.FixedDeltaTime());
        store.Commit();
    }

    // A slot that saves under `key`, its serializer on the same node. It starts at the next Step.
    CarryableItemSlot& MakeSlot(const std::string& name, const std::string& key, Engine::Node* parent = nullptr)
    {
        auto setup = scene.BeginSetup();
        Engine::Node& node = scene.CreateNode(name, parent);
        auto& slot = node.AddComponent<CarryableItemSlot>();
        slot.targetItemTypes = {ECarryable::Corpse};
        if (!key.empty()) {
            auto& serializer = node.AddComponent<PersistentStateSerializer>();
            serializer.SetKey(key);
            slot.serializer = &serializer;
        }
        return slot;
    }

    // Slot i saves under keys[i]; an empty key makes a slot that saves nothing.
    ItemStack& MakeStack(const std::string& name, const std::vector<std::string>& keys)
    {
        auto setup = scene.BeginSetup();
        Engine::Node& root = scene.CreateNode(name);
        auto& stack = root.AddComponent<ItemStack>();
        for (std::size_t i = 0; i < keys.size(); ++i)
            stack.slots.emplace_back(&MakeSlot(name + "/" + std::to_string(i), keys[i], &root));
        return stack;
    }

    // A carrier whose slots save nothing, with its trigger volume.
    ItemCarrier& MakeCarrier(const std::string& name, int slotCount)
    {
        ItemStack& stack = MakeStack(name, std::vector<std::string>(static_cast<std::size_t>(slotCount)));
        auto setup = scene.BeginSetup();
        auto& carrier = stack.GetNode().AddComponent<ItemCarrier>();
        carrier.stack = &stack;
        Engine::Node& trigger = scene.CreateNode(name + " trigger", &stack.GetNode());
        trigger.AddComponent<Engine::Collider>();
        trigger.AddComponent<CarryableDetector>().carrier = &carrier;
        return carrier;
    }

    // A dump of corpses that saves its count under `key`, with a collider to touch.
    CarryableItemDump& MakeDump(const std::string& name, std::int32_t amount, const std::string& key)
    {
        auto setup = scene.BeginSetup();
        Engine::Node& node = scene.CreateNode(name);
        auto& dump = node.AddComponent<CarryableItemDump>();
        dump.targetItemTypes = {ECarryable::Corpse};
        dump.placeTarget = scene.CreateNode(name + " target", &node);
        dump.amountCanAccept = amount;
        auto& serializer = node.AddComponent<PersistentStateSerializer>();
        serializer.SetKey(key);
        dump.serializer = &serializer;
        node.AddComponent<Engine::Collider>();
        return dump;
    }

    DynamicStackManager& MakeManager(const std::string& key = "stacks", const std::string& prefix = "stack_")
    {
        auto setup = scene.BeginSetup();
        Engine::Node& node = scene.CreateNode("World");
        auto& serializer = node.AddComponent<PersistentStateSerializer>();
        serializer.SetKey(key);
        auto& manager = node.AddComponent<DynamicStackManager>();
        manager.serializer = &serializer;
        manager.keyPrefix = prefix;
        manager.dynamicStackPrefab = droppedStack;
        return manager;
    }

    // Puts fresh corpses from the pool into the first free slots of the carrier, as a spawner would.
    void GiveCorpses(ItemCarrier& carrier, int count)
    {
        for (int i = 0; i < count; ++i) {
            auto& instance = corpsePool->Pop(carrier.GetNode());
            carrier.Stack().GrabItem(*instance.GetNode().GetComponent<CarryableItem>());
        }
    }

    static CarryableDetector& DetectorOf(ItemCarrier& carrier)
    {
        return *carrier.GetNode().GetComponentInChildren<CarryableDetector>();
    }
    static Engine::Collider& ColliderOf(Engine::Component& on)
    {
        return *on.GetNode().GetComponent<Engine::Collider>();
    }

    // Type names of the held items from the bottom slot up; "-" for an empty slot.
    static std::vector<std::string> Contents(ItemStack& stack)
    {
        std::vector<std::string> names;
        for (const auto& slot : stack.Slots())
            names.push_back(slot->Item() ? Engine::EnumName(slot->Item()->ItemType()) : "-");
        return names;
    }

    Engine::IPreferenceStore& store;
    Persistence::Repositories::PlayerPrefsRepository repository;
    Engine::Container container;
    ObjectsFactory factory{container};
    Engine::ObjectTemplate corpse = Engine::ObjectTemplate::WithRoot("Corpse", [](Engine::Node& root) {
        root.AddComponent<CarryableItem>();
        root.AddComponent<Model::Prefab_management::PrefabInstance>();
    });
    // Its root lies a little above the ground; its spawner fills the slots of its own stack.
    Engine::ObjectTemplate droppedStack = Engine::ObjectTemplate::WithRoot("DroppedStack", [](Engine::Node& root) {
        root.SetLocalPosition({0, kTemplateHeight, 0});
        auto& serializer = root.AddComponent<PersistentStateSerializer>();
        auto& spawner = root.AddComponent<CarryableItemOnDemandSpawner>();
        auto& stack = root.AddComponent<ItemStack>();
        for (int i = 0; i < kDroppedSlots; ++i) {
            auto& slot = root.GetScene()
                             .CreateNode("DroppedStack/" + std::to_string(i), &root)
                             .AddComponent<CarryableItemSlot>();
            slot.targetItemTypes = {ECarryable::Corpse};
            stack.slots.emplace_back(&slot);
            spawner.recepients.emplace_back(&slot);
        }
        auto& dynamicStack = root.AddComponent<DynamicStack>();
        dynamicStack.serializer = &serializer;
        dynamicStack.spawner = &spawner;
        dynamicStack.itemStack = &stack;
        root.AddComponent<Engine::Collider>();
    });
    Engine::Scene scene;
    PoolingSystem* pooling = nullptr;
    std::shared_ptr<Model::Prefab_management::PrefabInstancePool> corpsePool;
};

} // namespace SavedStateTests
