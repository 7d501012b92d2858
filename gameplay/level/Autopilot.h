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

    std::vector<Engine::Ref<Model::ItemCarrying::CarryableItemSlot>> pickupSlots;
    std::vector<Engine::Ref<Model::ItemCarrying::CarryableItemDump>> dumps;
    Engine::Ref<Engine::Node> goal;
    Engine::Vec3 wanderPoint{0};
    float sinceThought = 0;
    float sinceDrop = 0;
    float sinceGather = 0;
};

} // namespace Gameplay
