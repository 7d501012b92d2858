/*
 * Provides the small world the item-carrying tests run in: a scene with factory methods for items,
 * slots, stacks, carriers and detectors, a recorder of events and a configurable place to put
 * items. A test usually builds its objects, calls Step so that slots start and stacks initialise,
 * attaches the recorder and then compares what Take returns. The factories assign fields inside a
 * setup scope, so that components see them when they initialise. Objects belong to the scene and
 * are returned by reference. Lambdas added by the recorder point back to it, so it must stay in
 * place and outlive whatever it follows.
 */
#pragma once

#include "engine/core/Delegate.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableDetector.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemStack.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ItemCarryingTests {

using Model::ItemCarrying::CarryableItem;
using Model::ItemCarrying::CarryableItemSlot;
using Model::ItemCarrying::CarryableDetector;
using Model::ItemCarrying::ECarrierType;
using Model::ItemCarrying::ECarryable;
using Model::ItemCarrying::ItemCarrier;
using Model::ItemCarrying::ISlot;
using Model::ItemCarrying::ItemStack;

// A null slot reads as "none", so an item that leaves its place without a new one is logged as "x
// slot:none".
inline std::string NameOf(const ISlot* slot) { return slot ? slot->Transform().Name() : "none"; }
inline std::string NameOf(const CarryableItem& item) { return item.GetNode().Name(); }

// Records notifications as "source event:argument", in the order they arrive.
struct Recorder {
    std::vector<std::string> log;

    // Entries look like "stack/1 accepted:item2", with the slot's name taken when following
    // begins.
    void Follow(ISlot& slot)
    {
        Follow(slot.OnItemAccepted(), NameOf(&slot) + " accepted:");
        Follow(slot.OnItemFreed(), NameOf(&slot) + " freed:");
        Follow(slot.OnItemPlaced(), NameOf(&slot) + " placed:");
        Follow(slot.OnItemDisplaced(), NameOf(&slot) + " displaced:");
    }

    void Follow(Engine::Event<CarryableItem&>& event, std::string prefix)
    {
        // The event is the receiver, so one recorder can follow many events with the same lambda.
        event.Add(Engine::Delegate<CarryableItem&>::Lambda(
            &event, [this, prefix](CarryableItem& item) { Note(prefix + NameOf(item)); }));
    }

    // The name is copied now, so the handler does not need the item itself when it runs.
    void Follow(CarryableItem& item)
    {
        const std::string name = NameOf(item);
        item.OnCurrentSlotChanged.Add(Engine::Delegate<ISlot*>::Lambda(
            this, [this, name](ISlot* slot) { Note(name + " slot:" + NameOf(slot)); }));
    }

    // The caller supplies the label. OnEmpty is not followed here; a test that needs it subscribes
    // itself.
    void Follow(ItemStack& stack, const std::string& name)
    {
        stack.OnInitialized.Add(Engine::Delegate<>::Lambda(this, [this, name] { Note(name + " initialized"); }));
        stack.OnModified.Add(Engine::Delegate<>::Lambda(this, [this, name] { Note(name + " modified"); }));
    }

    void Note(std::string entry) { log.push_back(std::move(entry)); }
    // Hands over the entries and leaves the log empty, so the next check sees only what came
    // after.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

// A place that takes up to `capacity` items and refuses the ones listed, as a counting dump would.
class TestPlace : public Engine::Component, public ISlot {
public:
    // Counts down with each accepted item and is not raised again when one is freed.
    int capacity = 100;
    std::vector<const CarryableItem*> refused;
    // One entry per item as "name#delay index", for example "item3#0", with the index as it stood
    // on arrival.
    std::vector<std::string> received;

    Engine::Node& Transform() const override { return GetNode(); }
    bool CanAccept(CarryableItem& item) const override
    {
        // Refusal goes by the item's address, not its name.
        return capacity > 0 && std::find(refused.begin(), refused.end(), &item) == refused.end();
    }
    // Does not ask CanAccept itself; the caller has to. The item's slot, the capacity and the
    // record are updated before the event is raised, so handlers see the finished state.
    void AcceptItem(CarryableItem& item) override
    {
        item.SetCurrentSlot(this);
        --capacity;
        received.push_back(NameOf(item) + "#" + std::to_string(item.DelayIndex()->Value()));
        accepted.Raise(item);
    }
    void FreeItem(CarryableItem& item) override
    {
        item.SetCurrentSlot(nullptr);
        freed.Raise(item);
    }
    Engine::Event<CarryableItem&>& OnItemAccepted() override { return accepted; }
    Engine::Event<CarryableItem&>& OnItemFreed() override { return freed; }
    Engine::Event<CarryableItem&>& OnItemPlaced() override { return placed; }
    Engine::Event<CarryableItem&>& OnItemDisplaced() override { return displaced; }

private:
    // The last two exist to satisfy the interface and are not raised by this class.
    Engine::Event<CarryableItem&> accepted, freed, placed, displaced;
};

// A small scene whose exceptions reach the test.
struct ItemCarryingWorld {
    Engine::Scene scene;

    ItemCarryingWorld() { scene.SetRethrowExceptions(true); }

    void Step() { scene.Step(scene.FixedDeltaTime()); }

    CarryableItem& MakeItem(const std::string& name, float speedModifier = 1.0f)
    {
        // The scope ends when the function returns, after the speed factor has been set.
        auto setup = scene.BeginSetup();
        auto& item = scene.CreateNode(name).AddComponent<CarryableItem>();
        item.speedModifier = speedModifier;
        return item;
    }

    // The default takes corpses; passing an empty list makes a slot that refuses every item.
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
        // One scope covers the root and its slots, so the stack does not wake before its list of
        // slots is complete.
        auto setup = scene.BeginSetup();
        Engine::Node& root = scene.CreateNode(name);
        auto& stack = root.AddComponent<ItemStack>();
        for (int i = 0; i < slotCount; ++i) {
            auto& slot = scene.CreateNode(name + "/" + std::to_string(i), &root).AddComponent<CarryableItemSlot>();
            slot.targetItemTypes = {ECarryable::Corpse};
            // Appended in the order of the index, which makes slot 0 the bottom.
            stack.slots.emplace_back(&slot);
        }
        return stack;
    }

    // A carrier on its stack's node, created after the stack and before the stack's slots start.
    ItemCarrier& MakeCarrier(const std::string& name, int slotCount, ECarrierType type = ECarrierType::PLAYER)
    {
        ItemStack& stack = MakeStack(name, slotCount);
        // MakeStack has closed its own scope by now, so the stack is awake but not initialised:
        // its slots start at the next Step.
        auto setup = scene.BeginSetup();
        auto& carrier = stack.GetNode().AddComponent<ItemCarrier>();
        carrier.stack = &stack;
        carrier.carrierType = type;
        return carrier;
    }

    // The carrier's trigger volume, on a child node.
    CarryableDetector& MakeDetector(ItemCarrier& carrier, std::vector<ECarrierType> unloadingTo = {})
    {
        auto setup = scene.BeginSetup();
        // A child node keeps the trigger's collider apart from one that a test may add to the
        // carrier's own node.
        Engine::Node& node = scene.CreateNode(carrier.GetNode().Name() + " trigger", &carrier.GetNode());
        // Added ahead of the detector, so the collider is already on the node when the detector
        // arrives.
        node.AddComponent<Engine::Collider>();
        auto& detector = node.AddComponent<CarryableDetector>();
        detector.carrier = &carrier;
        detector.carriersUnloadingToAllowed = std::move(unloadingTo);
        return detector;
    }

    static Engine::Collider& AddCollider(Engine::Component& on)
    {
        return on.GetNode().AddComponent<Engine::Collider>();
    }
    // The component's node must already have a collider; the result is dereferenced unchecked.
    static Engine::Collider& ColliderOf(Engine::Component& on)
    {
        return *on.GetNode().GetComponent<Engine::Collider>();
    }

    // The index must lie between 0 and the number of slots minus one, as no range check is made.
    static CarryableItemSlot& SlotOf(ItemStack& stack, int index)
    {
        return *stack.Slots()[static_cast<std::size_t>(index)];
    }

    // Fills the given slots of a stack directly, as a restore or a spawner would.
    void Fill(ItemStack& stack, std::initializer_list<int> indices, const std::string& prefix = "item")
    {
        // Goes past the stack's own GrabItem, so gaps are possible: {0, 2} puts "item0" and
        // "item2" in place and leaves slot 1 empty.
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
