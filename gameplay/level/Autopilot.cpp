/*
 * Steers a carrier by pointing a joystick at a goal. EveryFrame advances the timers: Gather
 * rebuilds the lists of slots, dumps and stack managers about every five seconds, and Think uses
 * them to choose between dropping the column, delivering it, collecting more and wandering. Think
 * only sets the goal; the walking comes from the stick input, which is worked out anew each frame.
 * Gathered handles are tested before use, since their objects may have gone in the meantime.
 */
#include "gameplay/level/Autopilot.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Joystick.h"
#include "gameplay/level/CorpseDrop.h"
#include "gameplay/level/DropStackAction.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/DynamicStack.h"
#include "model/item_carrying/DynamicStackManager.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemStack.h"

#include <limits>

namespace Gameplay {

using namespace Model::ItemCarrying;

namespace {
// Height is ignored, so an item lying on a raised rack is as near as one on the ground below it.
float FlatDistance(Engine::Vec3 a, Engine::Vec3 b) { return glm::length(Engine::Vec2(a.x - b.x, a.z - b.z)); }
} // namespace

void Autopilot::OnStart()
{
    // Without an area, wanderPoint keeps its initial value, the origin.
    if (Engine::Node* own = area.Get())
        wanderPoint = own->Position();
    Gather();
}

// The places worth walking to: slots a carrier can touch (they have a collider of their own) and that belong to
// no carrier, and the dumps. Dropped stacks and loose corpses come and go, so they are found as the bot thinks.
void Autopilot::Gather()
{
    pickupSlots.clear();
    dumps.clear();
    stackManagers.clear();
    Engine::Scene& scene = GetScene();
    std::vector<CarryableItemSlot*>& slots = slotsFound;
    std::vector<CarryableItemDump*>& found = dumpsFound;
    std::vector<DynamicStackManager*>& managers = managersFound;
    slots.clear();
    found.clear();
    managers.clear();
    if (Engine::Node* own = area.Get()) {
        own->GetComponentsInChildren(slots, true);
        own->GetComponentsInChildren(found, true);
        own->GetComponentsInChildren(managers, true);
    } else {
        for (std::size_t i = 0; i < scene.RootCount(); ++i) {
            Engine::Node& root = scene.Root(i);
            // A dropped stack at the root is skipped, since NearestPickup reaches those through
            // their managers; its slots would otherwise be listed as racks.
            if (root.GetComponent<DynamicStack>())
                continue;
            root.GetComponentsInChildren(slots, true);
            root.GetComponentsInChildren(found, true);
            root.GetComponentsInChildren(managers, true);
        }
    }
    for (DynamicStackManager* manager : managers)
        stackManagers.emplace_back(manager);
    for (CarryableItemSlot* slot : slots)
        if (!slot->IsItemCarrierSlot() && slot->GetNode().GetComponent<Engine::Collider>())
            pickupSlots.push_back({slot, slot->GetNode().Position()});
    for (CarryableItemDump* dump : found)
        dumps.emplace_back(dump);
}

Engine::Node* Autopilot::NearestPickup(Engine::Vec3 from) const
{
    Engine::Node* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    auto consider = [&](Engine::Node& node) {
        float distance = FlatDistance(from, node.Position());
        // Strictly less, so of two equally near nodes the one considered first wins, which keeps
        // the choice repeatable.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &node;
        }
    };
    for (const PickupSlot& pickup : pickupSlots) {
        if (FlatDistance(from, pickup.place) >= bestDistance)
            continue;
        // Read now and not at gathering: within those five seconds a slot may have been emptied,
        // filled or switched off.
        if (const CarryableItemSlot* slot = pickup.slot.Get();
            slot && slot->Occupied() && slot->GetNode().ActiveInHierarchy())
            consider(slot->GetNode());
    }
    for (const auto& manager : stackManagers)
        if (manager)
            for (const auto& [index, handle] : manager->Stacks())
                if (DynamicStack* stack = handle.Get(); stack && stack->Stack().HasItems())
                    consider(stack->GetNode());
    // The corpses of its area lie under the area's own "LooseItems" when it has one, else under the scene's.
    if (!looseItems) {
        // CorpseDrop may create the scene's node only at its first drop, so a search that finds
        // nothing is repeated at the next call; a found node is kept.
        Engine::Node* own = area ? area->Find(kLooseItemsNode) : nullptr;
        looseItems = own ? own : GetScene().Find(kLooseItemsNode);
    }
    if (Engine::Node* loose = looseItems.Get())
        for (std::size_t k = 0; k < loose->ChildCount(); ++k) {
            Engine::Node& child = loose->Child(k);
            if (FlatDistance(from, child.Position()) >= bestDistance)
                continue;
            // An item that has a current slot is being held somewhere and does not count as loose.
            if (auto* item = child.GetComponent<CarryableItem>(); item && !item->CurrentSlot() && child.ActiveInHierarchy())
                consider(child);
        }
    return best;
}

Engine::Node* Autopilot::NearestOpenDump(Engine::Vec3 from) const
{
    Engine::Node* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& dump : dumps) {
        // A dump that can accept nothing more is passed over, so null means that no known grave is
        // open.
        if (!dump || dump->AmountCanAccept() == 0)
            continue;
        float distance = FlatDistance(from, dump->GetNode().Position());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &dump->GetNode();
        }
    }
    return best;
}

void Autopilot::Think()
{
    ItemCarrier* self = carrier.Get();
    if (!self)
        return;
    ItemStack& stack = self->Stack();
    const int carried = stack.ItemsInStack();
    const int capacity = static_cast<int>(stack.Slots().size());
    const Engine::Vec3 at = self->GetNode().Position();

    if (dropAction && carried >= dropAtLeast && sinceDrop >= dropEvery) {
        // Reset whether or not Drop puts a stack down, so a refused drop is tried again after
        // another dropEvery seconds.
        sinceDrop = 0;
        dropAction->Drop();
        goal.Reset();
        return;
    }

    Engine::Node* next = nullptr;
    Engine::Node* pickup = carried < capacity ? NearestPickup(at) : nullptr;
    // Delivers when full or when nothing is left to collect. With room for 5 and 3 carried, the
    // bot goes on collecting as long as some pickup exists.
    if (carried > 0 && (carried >= capacity || !pickup)) {
        // Deliver: a grave that still takes corpses, else the wagon while it has room.
        next = NearestOpenDump(at);
        // The wagon beats an open grave only at less than half its distance: with a grave 10 away,
        // a wagon at 4 is chosen and one at 6 is not. Without an open grave, distance does not
        // matter.
        ItemCarrier* cart = wagon.Get();
        if (cart && cart->Stack().NotFull() &&
            (!next || FlatDistance(at, cart->GetNode().Position()) < FlatDistance(at, next->Position()) * 0.5f))
            next = &cart->GetNode();
    } else {
        next = pickup;
    }
    goal = next ? Engine::Ref<Engine::Node>(next) : Engine::Ref<Engine::Node>();
    // This radius must stay larger than the 0.6 at which EveryFrame releases the stick; otherwise
    // the bot would stop short of its point and never draw a new one.
    if (!next && FlatDistance(at, wanderPoint) < 1.0f) {
        Engine::Random& random = GetScene().GetRandom();
        const Engine::Vec3 centre = area ? area->Position() : Engine::Vec3(0);
        // Two draws in one call's arguments come in an order each compiler picks (g++ the last first, clang
        // the first): drawn one statement each, in g++'s order, every build walks to the same point.
        const float z = random.Range(-8.0f, 8.0f);
        const float x = random.Range(-8.0f, 8.0f);
        wanderPoint = centre + Engine::Vec3(x, 0.0f, z);
    }
}

void Autopilot::EveryFrame()
{
    const float dt = GetScene().DeltaTime();
    sinceThought += dt;
    sinceDrop += dt;
    sinceGather += dt;
    // Gathering comes before thinking, so a thought in the same frame already sees the new lists.
    if (sinceGather >= 5.0f) {
        sinceGather = 0;
        Gather();
    }
    if (sinceThought >= thinkEvery) {
        // Set to zero without carrying the excess over: at 0.1 s a frame, a thinkEvery of 0.25
        // gives a thought every third frame, 0.3 s apart.
        sinceThought = 0;
        Think();
    }
    Engine::Joystick* stick = joystick.Get();
    ItemCarrier* self = carrier.Get();
    if (!stick || !self)
        return;
    const Engine::Vec3 at = self->GetNode().Position();
    // The position is read each frame, so a moving goal such as the wagon is followed between
    // thoughts.
    const Engine::Vec3 to = goal ? goal->Position() : wanderPoint;
    // World x and z become the stick's x and y. Normalizing gives full tilt at any distance, and
    // the length test keeps a zero vector out of it.
    Engine::Vec2 direction(to.x - at.x, to.z - at.z);
    // Close enough: the trigger volume reaches it from here.
    stick->SetInput(glm::length(direction) < 0.6f ? Engine::Vec2(0) : Engine::Math::Normalize(direction));
}

} // namespace Gameplay
