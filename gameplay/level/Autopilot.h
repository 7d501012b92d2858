#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

#include <vector>

namespace Engine {
class Joystick;
}
namespace Model::ItemCarrying {
class CarryableItem;
class CarryableItemDump;
class CarryableItemSlot;
class DynamicStack;
class DynamicStackManager;
class ItemCarrier;
} // namespace Model::ItemCarrying

namespace Gameplay {

class DropStackAction;

// A bot that plays by the joystick alone, as a player would: it collects corpses from the racks, the ground
// and dropped stacks, feeds the wagon and the graves, and drops its column now and then. Every choice comes from
// the scene and its seeded random numbers, so the same seed and save play the same run.
class Autopilot : public Engine::Component {
public:
    Engine::Ref<Engine::Joystick> joystick;
    Engine::Ref<Model::ItemCarrying::ItemCarrier> carrier;
    Engine::Ref<Model::ItemCarrying::ItemCarrier> wagon;
    Engine::Ref<DropStackAction> dropAction;
    // The part of the scene the bot plays in, when the scene holds several: it takes slots and dumps only from
    // there and wanders around it. Empty: the whole scene, around its origin.
    Engine::Ref<Engine::Node> area;
    // Seconds between drops, while the column holds at least dropAtLeast items.
    float dropEvery = 45.0f;
    int dropAtLeast = 3;
    // How often the bot looks for a new goal.
    float thinkEvery = 0.25f;

    void OnStart() override;
    void EveryFrame() override;

    // The goal the bot walks to, for tests and the debug overlay; none while it wanders.
    const Engine::Ref<Engine::Node>& Goal() const { return goal; }

private:
    void Think();
    void Gather();
    Engine::Node* NearestPickup(Engine::Vec3 from) const;
    Engine::Node* NearestOpenDump(Engine::Vec3 from) const;

    // With where each slot stood at the gathering. Racks stand still, so a slot farther than the best so far is
    // passed over without reading it: a yard's racks hold more slots than a frame should walk.
    struct PickupSlot {
        Engine::Ref<Model::ItemCarrying::CarryableItemSlot> slot;
        Engine::Vec3 place;
    };
    std::vector<PickupSlot> pickupSlots;
    std::vector<Engine::Ref<Model::ItemCarrying::CarryableItemDump>> dumps;
    // Dropped stacks are asked of the managers that drop them, not looked for among the scene's roots, which
    // hold every zombie of every yard.
    std::vector<Engine::Ref<Model::ItemCarrying::DynamicStackManager>> stackManagers;
    mutable Engine::Ref<Engine::Node> looseItems;
    // Kept between gatherings, so that one allocates nothing once the scene has been seen.
    std::vector<Model::ItemCarrying::CarryableItemSlot*> slotsFound;
    std::vector<Model::ItemCarrying::CarryableItemDump*> dumpsFound;
    std::vector<Model::ItemCarrying::DynamicStackManager*> managersFound;
    Engine::Ref<Engine::Node> goal;
    Engine::Vec3 wanderPoint{0};
    float sinceThought = 0;
    float sinceDrop = 0;
    float sinceGather = 0;
};

} // namespace Gameplay
