/*
 * Fills free slots from one item type's pool, using the pool's template item to ask each slot
 * whether it takes the type. CanSpawn only counts willing slots and changes none of them. Spawn
 * repeats the test for itself, so without a prior CanSpawn it places as many items as find a slot.
 */
#include "model/item_carrying/CarryableItemSpawner.h"

#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/SpawnFromPool.h"
#include "model/prefab_management/PoolingSystem.h"

#include <algorithm>

namespace Model::ItemCarrying {

namespace {
constexpr const char* Tag = "[CarryableItemSpawner]";
}

void CarryableItemSpawner::OnCreation() { enabled = true; }

CarryableItem& CarryableItemSpawner::Template() const
{
    if (!templateItem)
        templateItem = TemplateItemOf(PoolFor(*poolingSystem, itemType, Tag), Tag);
    return *templateItem;
}

bool CarryableItemSpawner::CanSpawn(int amount) const
{
    if (amount <= 0)
        return true;
    int willing = 0;
    // The count grows only for slots that accept: with amount 2 and slots willing, full, willing,
    // it reaches 2 at the third.
    for (const auto& recepient : recepients)
        if (CarryableItemSlot* slot = recepient.Get(); slot && slot->CanAccept(Template()) && ++willing == amount)
            return true;
    return false;
}

// A counter of 0 or less never reaches 0 on its way down, so it fills every recipient that takes the type.
void CarryableItemSpawner::Spawn(int amount)
{
    for (const auto& recepient : recepients) {
        CarryableItemSlot* slot = recepient.Get();
        if (!slot || slot->Occupied() || !slot->CanAccept(Template()))
            continue;
        auto& pool = PoolFor(*poolingSystem, itemType, Tag);
        slot->AcceptItem(TakeItem(pool, GetNode(), Tag));
        if (--amount == 0)
            return;
    }
}

bool CarryableItemSpawner::AllSlotsEmpty() const
{
    // An unset reference counts as empty, and an empty list gives true.
    return std::none_of(recepients.begin(), recepients.end(),
                        [](const Engine::Ref<CarryableItemSlot>& slot) { return slot && slot->Occupied(); });
}

} // namespace Model::ItemCarrying
