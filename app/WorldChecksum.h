#pragma once

#include "app/SaveMirror.h"

#include <cstdint>
#include <vector>

namespace Engine {
class Scene;
}
namespace Gameplay {
class Movement;
class ZombieHP;
} // namespace Gameplay
namespace Model::ItemCarrying {
class CarryableItem;
}

namespace App {

// A 64-bit FNV-1a hash of the world: every save entry (key, kind, value) and record in key order, then the exact
// positions of the player, of every zombie and of every item in play, in scene order. Two runs that agree on it agree on
// everything a player sees being kept or moved. Reuses its lists, so that it allocates nothing once warm.
class WorldChecksum {
public:
    std::uint64_t Compute(const SaveMirror::Entries& save, const SaveMirror::Records& records,
                          const Engine::Scene& scene);

private:
    std::vector<Gameplay::Movement*> players;
    std::vector<Gameplay::ZombieHP*> zombies;
    std::vector<Model::ItemCarrying::CarryableItem*> items;
};

} // namespace App
