/*
 * Sends out zombies from a timed routine and keeps a list of those that have a ZombieHP. The
 * routine asks Alive() before each spawn, while EveryFrame books deaths and drops entries whose
 * ZombieHP is gone. A dead zombie therefore frees its place at once, though its entry may stay a
 * while longer.
 */
#include "gameplay/level/ZombieSpawner.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "gameplay/MoveTransform.h"
#include "gameplay/ZombieHP.h"
#include "gameplay/level/CorpseDrop.h"
#include "model/prefab_management/ObjectsFactory.h"

#include <algorithm>

namespace Gameplay {

void ZombieSpawner::OnStart()
{
    // Leaves room for dead walkers still listed beside the living: maxAlive 4 reserves 12. A
    // negative limit counts as 0.
    walkers.reserve(static_cast<std::size_t>(std::max(maxAlive, 0)) * 2 + 4);
    StartRoutine(SpawnLoop());
}

int ZombieSpawner::Alive() const
{
    return static_cast<int>(std::count_if(walkers.begin(), walkers.end(),
                                          [](const Walker& w) { return w.hp && !w.hp->dead; }));
}

// Kills are counted here, once each, so the run's summary needs no hook into the zombies themselves.
void ZombieSpawner::EveryFrame()
{
    for (Walker& walker : walkers)
        if (!walker.counted && walker.hp && walker.hp->dead) {
            // The mark keeps a body that stays around for many frames from being counted again.
            walker.counted = true;
            ++killed;
        }
    walkers.erase(std::remove_if(walkers.begin(), walkers.end(), [](const Walker& w) { return !w.hp; }),
                  walkers.end());
}

Engine::Routine ZombieSpawner::SpawnLoop()
{
    co_await Engine::WaitSeconds{std::max(firstDelay, 0.0f)};
    for (;;) {
        if (Alive() < maxAlive)
            SpawnOne();
        // Waits the full interval even when the yard was full, so a kill is not followed by an
        // instant replacement.
        co_await Engine::WaitSeconds{std::max(interval, 0.1f)};
    }
}

void ZombieSpawner::SpawnOne()
{
    if (!zombiePrefab || spawnPoints.empty() || !objectsFactory)
        return;
    Engine::Node* point = spawnPoints[static_cast<std::size_t>(
                                         GetScene().GetRandom().Range(0, static_cast<int>(spawnPoints.size())))]
                              .Get();
    // A spawn point that no longer exists only costs this turn; the loop tries again after the
    // interval.
    if (!point)
        return;
    Engine::Node& zombie = objectsFactory->Create(zombiePrefab, point->Position(), point->Rotation(), nullptr);
    if (auto* walk = zombie.GetComponent<MoveTransform>())
        walk->target = target;
    if (auto* drop = zombie.GetComponentInChildren<CorpseDrop>(true))
        drop->looseItems = looseItems;
    auto* hp = zombie.GetComponentInChildren<ZombieHP>(true);
    // Counted from here, so that a zombie walking in has had its kill booked once it dies.
    if (hp)
        walkers.push_back({Engine::Ref<ZombieHP>(hp), false});
    // Also counts a zombie without a ZombieHP, which is not listed, takes no place under maxAlive
    // and raises no event.
    ++spawned;
    if (hp)
        OnSpawned.Raise(*hp);
}

} // namespace Gameplay
