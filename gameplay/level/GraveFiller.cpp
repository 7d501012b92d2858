#include "gameplay/level/GraveFiller.h"

#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemOnDemandSpawner.h"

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
    if (auto* source = spawner.Get())
        source->Spawn(item.ItemType());
}

} // namespace Gameplay
