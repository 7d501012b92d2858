/*
 * Runs one endless routine that waits, then spawns a single item if the spawner has room.
 */
#include "gameplay/level/PeriodicSpawner.h"

#include "model/item_carrying/CarryableItemSpawner.h"

#include <algorithm>

namespace Gameplay {

void PeriodicSpawner::OnStart() { StartRoutine(TopUp()); }

Engine::Routine PeriodicSpawner::TopUp()
{
    for (;;) {
        // The floor keeps a zero or negative interval from making the loop spin.
        co_await Engine::WaitSeconds{std::max(interval, 0.1f)};
        auto* source = spawner.Get();
        if (source && source->CanSpawn(1))
            source->Spawn(1);
    }
}

} // namespace Gameplay
