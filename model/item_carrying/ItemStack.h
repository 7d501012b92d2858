#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <vector>

namespace Model::ItemCarrying {

class CarryableItem;
class CarryableItemSlot;
class ISlot;

// A column of slots, bottom first, filled from the bottom and kept contiguous from slot 0 upward.
// Every slot of one stack must accept every item type its items can have: compaction moves items between
// slots without asking them first.
class ItemStack : public Engine::Component {
public:
    // Settings, set by the scene data: at least one slot, index 0 at the bottom.
    std::vector<Engine::Ref<CarryableItemSlot>> slots;

    const std::vector<Engine::Ref<CarryableItemSlot>>& Slots() const { return slots; }
    bool Initialized() const { return initialized; }

    // These first extend the run over items put into the slots from outside, raising OnModified per slot.
    bool HasItems();
    bool NotFull();
    std::int32_t ItemsInStack();

    // Handles every slot's OnInitializied during start-up; may also be called directly.
    void OnSlotInitialized();

    bool CanGrabItem(CarryableItem& item);
    // False, with everything left as it was, when the next free slot does not take the item.
    bool GrabItem(CarryableItem& item);
    // Hands every item the place accepts over to it, top-most first, numbering their DelayIndex from 0.
    void GiveAllItems(ISlot& recepient);
    // As GiveAllItems, for every item the other stack can grab.
    void TryGiveAllItems(ItemStack& recepient);
    // Frees every item of the run, top-most first, and returns each to its pool; raises OnEmpty, then
    // OnModified, also when there was nothing to empty.
    void Empty();
    // Frees the top-most `count` items of the run and returns each to its pool; the items below keep their
    // slots. With every item of the run it is Empty(); otherwise it raises OnModified only.
    void EmptyTop(std::int32_t count);

    Engine::Event<> OnInitialized;
    Engine::Event<> OnModified;
    Engine::Event<> OnEmpty;

    void OnCreation() override;
    void OnDestruction() override;

private:
    CarryableItemSlot& SlotAt(std::int32_t index) const;
    std::int32_t SlotCount() const { return static_cast<std::int32_t>(slots.size()); }

    void SanitizeStackTop();
    void CompressStackTop();
    void CompressStack();
    bool TryFindSuitableSlot(CarryableItem& item, CarryableItemSlot*& slot);
    void TransferItem(CarryableItem& item, ISlot* recepient);
    template <class CanTake, class Take>
    void HandOverAll(CanTake canTake, Take take);
    void AllSlotsInitializied();
    void FinishInitialization();

    std::int32_t stackTop = 0;
    bool initialized = false;
};

} // namespace Model::ItemCarrying
