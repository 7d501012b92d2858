#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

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
    // Where the stack lands, in the carrier's own axes.
    Engine::Vec3 offset{0, 0, -1.5f};

    // False when there is nothing to drop.
    bool Drop();
    // For scene events and animation events.
    void DropNow() { Drop(); }
};

} // namespace Gameplay
