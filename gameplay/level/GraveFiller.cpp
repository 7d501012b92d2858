#include "gameplay/level/GraveFiller.h"

#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemOnDemandSpawner.h"
#include "model/item_carrying/CarryableItemSlot.h"

#include <algorithm>

namespace Gameplay {

void GraveFiller::OnStart()
{
    if (auto* target = dump.Get()) {
        target->OnItemDumped.Add<&GraveFiller::OnItemDumped>(this);
        target->OnFull.Add<&GraveFiller::OnFull>(this);
        subscribed = target;
        // A grave saved full raises no OnFull at start.
        if (target->AmountCanAccept() == 0)
            OnFull();
    }
}

void GraveFiller::OnDestruction()
{
    if (auto* target = subscribed.Get()) {
        target->OnItemDumped.Remove<&GraveFiller::OnItemDumped>(this);
        target->OnFull.Remove<&GraveFiller::OnFull>(this);
    }
}

void GraveFiller::OnFull()
{
    if (reopenAfter > 0 && capacity > 0)
        StartRoutine(Reopen());
}

Engine::Routine GraveFiller::Reopen()
{
    co_await Engine::WaitSeconds{reopenAfter};
    if (auto* target = dump.Get(); target && target->AmountCanAccept() == 0)
        target->SetAmountCanAccept(capacity);
}

void GraveFiller::OnItemDumped(Model::ItemCarrying::CarryableItem& item)
{
    waiting.push_back(item.ItemType());
    SpawnWaiting();
}

void GraveFiller::EveryFrame() { SpawnWaiting(); }

// An item whose type no free slot takes is given up, so that it does not hold up the ones behind it.
void GraveFiller::SpawnWaiting()
{
    auto* source = spawner.Get();
    if (!source) {
        waiting.clear();
        return;
    }
    const auto anyFree = [source] {
        return std::any_of(source->recepients.begin(), source->recepients.end(),
                           [](const auto& slot) { return slot && !slot->Occupied(); });
    };
    while (!waiting.empty() && anyFree()) {
        source->Spawn(waiting.front());
        waiting.pop_front();
    }
}

} // namespace Gameplay
