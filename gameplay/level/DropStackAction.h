#pragma once

#include "engine/core/Math.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace Model::ItemCarrying {
class DynamicStackManager;
class ItemCarrier;
} // namespace Model::ItemCarrying

namespace Gameplay {

// The drop action: the carrier puts its whole column down just behind itself (the drop button, a key or the
// autopilot call it).
class DropStackAction : public Engine::Component {
public:
    Engine::Ref<Model::ItemCarrying::DynamicStackManager> manager;
    Engine::Ref<Model::ItemCarrying::ItemCarrier> carrier;
    // Where the stack lands, in the carrier's own axes: out of reach of the carrier's own volume, which would
    // take it straight back, and to one side of a wagon trailing behind.
    Engine::Vec3 offset{-2.4f, 0, -1.0f};

    // False when there is nothing to drop.
    bool Drop();
    // For scene events and animation events.
    void DropNow() { Drop(); }

    std::uint64_t Drops() const { return drops; }
    // After each drop that put a stack down.
    Engine::Event<> OnDropped;

    // A dropped stack's footprint against the scene's solids.
    static constexpr float kStackRadius = 0.6f;

private:
    Engine::Vec3 Spot(Engine::Vec3 position, Engine::Quat rotation) const;

    std::uint64_t drops = 0;
};

} // namespace Gameplay
