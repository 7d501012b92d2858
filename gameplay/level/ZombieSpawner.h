#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/inject/Inject.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/time/Routine.h"

#include <cstdint>
#include <vector>

class ObjectsFactory;

namespace Gameplay {

class ZombieHP;

// Sends zombies out of the spawn points at the target, one every interval while fewer than maxAlive walk.
class ZombieSpawner : public Engine::Component {
public:
    Engine::ObjectTemplate zombiePrefab;
    Engine::Ref<Engine::Node> target;
    std::vector<Engine::Ref<Engine::Node>> spawnPoints;
    float interval = 6.0f;
    std::int32_t maxAlive = 4;
    float firstDelay = 3.0f;
    // Where its zombies' corpses lie; empty: the scene's "LooseItems" node. A level of several yards gives each
    // yard its own, so that a gravekeeper looking for corpses looks only at those of its yard.
    Engine::Ref<Engine::Node> looseItems;

    // Filled by the dependency container.
    Engine::Inject<ObjectsFactory> objectsFactory;

    void OnStart() override;
    void EveryFrame() override;

    std::uint64_t Spawned() const { return spawned; }
    std::uint64_t Killed() const { return killed; }
    int Alive() const;
    // Each zombie sent out, once it stands at its spawn point.
    Engine::Event<ZombieHP&> OnSpawned;

private:
    struct Walker {
        Engine::Ref<ZombieHP> hp;
        bool counted = false;
    };

    Engine::Routine SpawnLoop();
    void SpawnOne();

    std::vector<Walker> walkers;
    std::uint64_t spawned = 0;
    std::uint64_t killed = 0;
};

} // namespace Gameplay
