#pragma once

#include "engine/core/Delegate.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ItemStack.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ItemCarryingTests {

using Model::ItemCarrying::CarryableItem;
using Model::ItemCarrying::CarryableItemSlot;
using Model::ItemCarrying::ECarryable;
using Model::ItemCarrying::ISlot;
using Model::ItemCarrying::ItemStack;

inline std::string NameOf(const ISlot* slot) { return slot ? slot->Transform().Name() : "none"; }
inline std::string NameOf(const CarryableItem& item) { return item.GetNode().Name(); }

// Records notifications as "source event:argument", in the order they arrive.
struct Recorder {
    std::vector<std::string> log;

    void Follow(ISlot& slot)
    {
        const std::string name = NameOf(&slot);
        using Handler = Engine::Delegate<CarryableItem&>;
        slot.OnItemAccepted().Add(Handler::Lambda(this, [this, name](CarryableItem& item) { Note(name + " accepted:" + NameOf(item)); }));
        slot.OnItemFreed().Add(Handler::Lambda(this, [this, name](CarryableItem& item) { Note(name + " freed:" + NameOf(item)); }));
        slot.OnItemPlaced().Add(Handler::Lambda(this, [this, name](CarryableItem& item) { Note(name + " placed:" + NameOf(item)); }));
        slot.OnItemDisplaced().Add(Handler::Lambda(this, [this, name](CarryableItem& item) { Note(name + " displaced:" + NameOf(item)); }));
    }

    void Follow(CarryableItem& item)
    {
        const std::string name = NameOf(item);
        item.OnCurrentSlotChanged.Add(
            Engine::Delegate<ISlot*>::Lambda(this, [this, name](ISlot* slot) { Note(name + " slot:" + NameOf(slot)); }));
    }

    void Follow(ItemStack& stack, const std::string& name)
    {
        stack.OnInitialized.Add(Engine::Delegate<>::Lambda(this, [this, name] { Note(name + " initialized"); }));
        stack.OnModified.Add(Engine::Delegate<>::Lambda(this, [this, name] { Note(name + " modified"); }));
    }

    void Note(std::string entry) { log.push_back(std::move(entry)); }
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

// A small scene whose exceptions reach the test.
struct ItemCarryingWorld {
    Engine::Scene scene;

    ItemCarryingWorld() { scene.SetRethrowExceptions(true); }

    void Step() { scene.Step(scene.FixedDeltaTime()); }

    CarryableItem& MakeItem(const std::string& name, float speedModifier = 1.0f)
    {
        auto setup = scene.BeginSetup();
        auto& item = scene.CreateNode(name).AddComponent<CarryableItem>();
        item.speedModifier = speedModifier;
        return item;
    }

    CarryableItemSlot& MakeSlot(const std::string& name, std::vector<ECarryable> types = {ECarryable::Corpse})
    {
        auto setup = scene.BeginSetup();
        auto& slot = scene.CreateNode(name).AddComponent<CarryableItemSlot>();
        slot.targetItemTypes = std::move(types);
        return slot;
    }

    // Slots are named "<name>/0", "<name>/1", ... from the bottom; they start, and the stack initialises, at
    // the next Step.
    ItemStack& MakeStack(const std::string& name, int slotCount)
    {
        auto setup = scene.BeginSetup();
        Engine::Node& root = scene.CreateNode(name);
        auto& stack = root.AddComponent<ItemStack>();
        for (int i = 0; i < slotCount; ++i) {
            auto& slot = scene.CreateNode(name + "/" + std::to_string(i), &root).AddComponent<CarryableItemSlot>();
            slot.targetItemTypes = {ECarryable::Corpse};
            stack.slots.emplace_back(&slot);
        }
        return stack;
    }

    static CarryableItemSlot& SlotOf(ItemStack& stack, int index) { return *stack.Slots()[static_cast<std::size_t>(index)]; }

    // Fills the given slots of a stack directly, as a restore or a spawner would.
    void Fill(ItemStack& stack, std::initializer_list<int> indices, const std::string& prefix = "item")
    {
        for (int index : indices)
            SlotOf(stack, index).AcceptItem(MakeItem(prefix + std::to_string(index)));
    }

    // Names of the items held from the bottom slot up; "-" for an empty slot.
    static std::vector<std::string> Contents(ItemStack& stack)
    {
        std::vector<std::string> names;
        for (const auto& slot : stack.Slots())
            names.push_back(slot->Item() ? NameOf(*slot->Item()) : "-");
        return names;
    }
};

} // namespace ItemCarryingTests
