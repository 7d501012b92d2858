/*
 * Answers each item the dump reports as dumped by asking the spawner for a new one of the same
 * type. It listens from start to destruction.
 */
#include "gameplay/level/GraveFiller.h"

#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemOnDemandSpawner.h"

namespace Gameplay {

void GraveFiller::OnStart()
{
    if (auto* target = dump.Get()) {
        target->OnItemDumped.Add<&GraveFiller::OnItemDumped>(this);
        // Remembered apart from the public dump, so that OnDestruction unsubscribes from the dump
        // that was really joined, even if dump has been pointed elsewhere since.
        subscribed = target;
    }
}

void GraveFiller::OnDestruction()
{
    if (auto* target = subscribed.Get())
        target->OnItemDumped.Remove<&GraveFiller::OnItemDumped>(this);
}

void GraveFiller::OnItemDumped(Model::ItemCarrying::CarryableItem& item)
{
    if (auto* source = spawner.Get())
        source->Spawn(item.ItemType());
}

} // namespace Gameplay
