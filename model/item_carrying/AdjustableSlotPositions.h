#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Model::ItemCarrying {

class ItemStack;

// Re-spaces a stack's slots vertically by the heights of the items they hold, on every change of the stack.
// A slot that sways (it carries a VerletBody) gets a new rest height instead, and the sway moves it.
class AdjustableSlotPositions : public Engine::Component {
public:
    // Settings, set by the scene data.
    Engine::Ref<ItemStack> stack;
    // The room given to an empty slot.
    float defaultHeight = 0.0f;

    void OnCreation() override;
    void OnDestruction() override;

    // The bottom slot is never moved; the room below slot i is the height of slot i's own item.
    void OnStackModified();
};

} // namespace Model::ItemCarrying
