#include "model/item_carrying/ItemStack.h"

#include "engine/core/Errors.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ReturnToPool.h"

namespace Model::ItemCarrying {

CarryableItemSlot& ItemStack::SlotAt(std::int32_t index) const { return *slots[static_cast<std::size_t>(index)]; }

bool ItemStack::HasItems()
{
    SanitizeStackTop();
    return stackTop > 0;
}

bool ItemStack::NotFull()
{
    SanitizeStackTop();
    return stackTop != SlotCount();
}

std::int32_t ItemStack::ItemsInStack()
{
    SanitizeStackTop();
    return stackTop;
}

void ItemStack::SanitizeStackTop()
{
    while (stackTop != SlotCount() && SlotAt(stackTop).Occupied()) {
        ++stackTop;
        OnModified.Raise();
    }
}

void ItemStack::CompressStackTop()
{
    while (stackTop > 0 && !SlotAt(stackTop - 1).Occupied())
        --stackTop;
}

// Each gap, lowest first, takes the current top-most item; items below the lowest gap keep their slots.
void ItemStack::CompressStack()
{
    stackTop = SlotCount();
    CompressStackTop();
    for (std::int32_t k = 0; k < stackTop; ++k) {
        CarryableItemSlot& slot = SlotAt(k);
        if (slot.Occupied())
            continue;
        TransferItem(*SlotAt(stackTop - 1).Item(), &slot);
        CompressStackTop();
    }
}

bool ItemStack::TryFindSuitableSlot(CarryableItem& /*item*/, CarryableItemSlot*& slot)
{
    SanitizeStackTop();
    if (stackTop == SlotCount()) {
        slot = nullptr;
        return false;
    }
    slot = &SlotAt(stackTop);
    return true;
}

void ItemStack::TransferItem(CarryableItem& item, ISlot* recepient)
{
    if (ISlot* current = item.CurrentSlot())
        current->FreeItem(item);
    if (recepient)
        recepient->AcceptItem(item);
}

bool ItemStack::CanGrabItem(CarryableItem& item)
{
    CarryableItemSlot* slot = nullptr;
    return NotFull() && TryFindSuitableSlot(item, slot) && slot->CanAccept(item);
}

bool ItemStack::GrabItem(CarryableItem& item)
{
    if (!NotFull())
        throw Engine::InvalidOperationException("[ItemStack] CANNOT CARRY ANYMORE");
    // The slot is asked before the item leaves its place: a refusal after the free left the item in none.
    CarryableItemSlot* slot = nullptr;
    if (!TryFindSuitableSlot(item, slot) || !slot->CanAccept(item))
        return false;
    TransferItem(item, slot);
    ++stackTop;
    OnModified.Raise();
    return true;
}

// From the current stackTop down, not sanitised first. The recipient is asked anew for every item, so one that
// fills up during the batch stops receiving; refused items do not use up a number.
template <class CanTake, class Take>
void ItemStack::HandOverAll(CanTake canTake, Take take)
{
    std::int32_t handedOver = 0;
    for (std::int32_t i = stackTop - 1; i >= 0; --i) {
        CarryableItem* item = SlotAt(i).Item();
        if (!item || !canTake(*item))
            continue;
        item->DelayIndex()->SetValue(handedOver);
        take(*item);
        ++handedOver;
    }
    if (handedOver == 0)
        return;
    CompressStack();
    OnModified.Raise();
}

void ItemStack::GiveAllItems(ISlot& recepient)
{
    HandOverAll([&](CarryableItem& item) { return recepient.CanAccept(item); },
                [&](CarryableItem& item) { TransferItem(item, &recepient); });
}

void ItemStack::TryGiveAllItems(ItemStack& recepient)
{
    HandOverAll([&](CarryableItem& item) { return recepient.CanGrabItem(item); },
                [&](CarryableItem& item) { recepient.GrabItem(item); });
}

// Over the current run, not sanitised first. The item is freed before it goes back, so its slot no longer
// names an instance that the pool may hand out again.
void ItemStack::Empty()
{
    for (std::int32_t i = stackTop - 1; i >= 0; --i) {
        CarryableItemSlot& slot = SlotAt(i);
        CarryableItem* item = slot.Item();
        if (!item)
            continue;
        slot.FreeItem(*item);
        ReturnToPool(*item);
    }
    stackTop = 0;
    OnEmpty.Raise();
    OnModified.Raise();
}

void ItemStack::EmptyTop(std::int32_t count)
{
    std::int32_t held = 0;
    for (std::int32_t i = 0; i < stackTop; ++i)
        held += SlotAt(i).Occupied() ? 1 : 0;
    if (count >= held) {
        Empty();
        return;
    }
    for (std::int32_t i = stackTop - 1; i >= 0 && count > 0; --i) {
        CarryableItemSlot& slot = SlotAt(i);
        CarryableItem* item = slot.Item();
        if (!item)
            continue;
        slot.FreeItem(*item);
        ReturnToPool(*item);
        --count;
    }
    CompressStackTop();
    OnModified.Raise();
}

// Also covers slots that started before the stack was created.
void ItemStack::OnCreation()
{
    for (auto& slot : slots)
        slot->OnInitializied().Add<&ItemStack::OnSlotInitialized>(this);
    OnSlotInitialized();
}

void ItemStack::OnDestruction()
{
    for (auto& slot : slots)
        if (CarryableItemSlot* alive = slot.Get())
            alive->OnInitializied().Remove<&ItemStack::OnSlotInitialized>(this);
}

void ItemStack::OnSlotInitialized()
{
    for (auto& slot : slots)
        if (!slot->Initialized())
            return;
    AllSlotsInitializied();
}

// Restored contents may leave gaps, which compaction closes before the stack counts its run.
void ItemStack::AllSlotsInitializied()
{
    for (auto& slot : slots)
        slot->OnInitializied().Remove<&ItemStack::OnSlotInitialized>(this);
    CompressStack();
    stackTop = 0;
    while (stackTop < SlotCount() && SlotAt(stackTop).Occupied())
        ++stackTop;
    FinishInitialization();
}

void ItemStack::FinishInitialization()
{
    initialized = true;
    OnInitialized.Raise();
    OnModified.Raise();
}

} // namespace Model::ItemCarrying
