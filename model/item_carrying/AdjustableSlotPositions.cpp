/*
 * Restacks the slots whenever the stack reports a change: item heights are summed upwards from the
 * bottom slot, and each running total becomes that slot's height.
 */
#include "model/item_carrying/AdjustableSlotPositions.h"

#include "engine/scene/Node.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ItemStack.h"
#include "model/physics/verlet/VerletBody.h"

namespace Model::ItemCarrying {

using Physics::Verlet_integration::VerletBody;

void AdjustableSlotPositions::OnCreation() { stack->OnModified.Add<&AdjustableSlotPositions::OnStackModified>(this); }

void AdjustableSlotPositions::OnDestruction()
{
    // The stack may be destroyed first; its handle then reads empty.
    if (ItemStack* alive = stack.Get())
        alive->OnModified.Remove<&AdjustableSlotPositions::OnStackModified>(this);
}

void AdjustableSlotPositions::OnStackModified()
{
    const auto& slots = stack->Slots();
    if (slots.empty())
        return;
    Engine::Node& bottom = slots.front()->Transform();
    const VerletBody* bottomBody = bottom.GetComponent<VerletBody>();
    // A swaying bottom slot counts from its rest height, not from wherever the sway has it now.
    float y = bottomBody ? bottomBody->DefaultY : bottom.Position().y;
    for (std::size_t i = 1; i < slots.size(); ++i) {
        CarryableItemSlot& slot = *slots[i];
        const CarryableItem* item = slot.Item();
        // From a bottom at 1.0, an item 0.5 high puts slot 1 at 1.5; an empty slot 2 with
        // defaultHeight 0.2 lands at 1.7.
        y += item ? item->Height() : defaultHeight;
        Engine::Node& node = slot.Transform();
        if (auto* body = node.GetComponent<VerletBody>()) {
            body->DefaultY = y;
            continue;
        }
        const Engine::Vec3 position = node.Position();
        node.SetPosition({position.x, y, position.z});
    }
}

} // namespace Model::ItemCarrying
