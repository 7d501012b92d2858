/*
 * Turns a slot's placed and displaced events into animator flags on the item concerned. The slot
 * is looked up once at creation; activation and deactivation then add and remove the same pair of
 * handlers on it.
 */
#include "gameplay/WagonListener.h"

#include "engine/animation/Animator.h"
#include "engine/scene/Node.h"

namespace Gameplay {

namespace {
// An item without a controller in its hierarchy is left alone.
Engine::Animator* ControllerOf(Model::ItemCarrying::CarryableItem& item)
{
    return item.GetNode().GetComponentInChildren<Engine::Animator>();
}
} // namespace

void WagonListener::OnCreation() { _slot = GetComponent<Model::ItemCarrying::CarryableItemSlot>(); }

void WagonListener::OnActivation()
{
    // A node without a slot component subscribes to nothing and stays idle.
    if (auto* slot = _slot.Get()) {
        slot->OnItemPlaced().Add<&WagonListener::OnItemPlaced>(this);
        slot->OnItemDisplaced().Add<&WagonListener::OnItemDisplaced>(this);
    }
}

void WagonListener::OnDeactivation()
{
    if (auto* slot = _slot.Get()) {
        slot->OnItemPlaced().Remove<&WagonListener::OnItemPlaced>(this);
        slot->OnItemDisplaced().Remove<&WagonListener::OnItemDisplaced>(this);
    }
}

void WagonListener::OnItemPlaced(Model::ItemCarrying::CarryableItem& item)
{
    if (Engine::Animator* controller = ControllerOf(item))
        controller->SetBool("Wagon", true);
}

void WagonListener::OnItemDisplaced(Model::ItemCarrying::CarryableItem& item)
{
    if (Engine::Animator* controller = ControllerOf(item)) {
        // "Grave" goes up before "Wagon" comes down, so an item leaving the wagon has no moment
        // with both flags off.
        controller->SetBool("Grave", true);
        controller->SetBool("Wagon", false);
    }
}

} // namespace Gameplay
