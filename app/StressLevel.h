#pragma once

#include "engine/scene_data/SceneLoader.h"
#include "persistence/PersistentStateSerializer.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <filesystem>
#include <string>

namespace Engine {
class Scene;
}

namespace App {

// How big the stress level is. Only `yards` is meant to change between runs: doubling it doubles everything.
struct StressSize {
    int yards = 8;
    // Saving slots per rack, two racks a yard, all filled at the start.
    int rackSlots = 580;
    int rackColumns = 20;
    int zombiesAlive = 40;
    int riflemen = 1;
    // Corpses each grave takes before it is dug afresh, so that delivering keeps pace with the zombies' corpses.
    int graveCapacity = 200;
    // Dropped stacks per yard (eight corpses each), seeded into a save whose yard has none.
    int droppedStacks = 12;
};

// A level for measuring the game at scale, built in code from the graveyard level and the same templates: every
// yard is a copy of the graveyard's play area, with its own gravekeeper, wagon, joystick and saved keys, racks
// grown to `rackSlots`, more riflemen and a crowd of zombies. Yards lie far apart, so they never touch.
class StressLevel {
public:
    using StateRepository = Persistence::PersistentStateSerializer::StateRepository;

    explicit StressLevel(StressSize size) : size(size) {}

    static std::string YardName(int index) { return "Yard" + std::to_string(index); }
    // Items the level holds once its racks and seeded stacks are full.
    std::size_t Items() const;

    // One yard's scene data; its paths name its own nodes, so it loads under a node of its own.
    nlohmann::json Yard(const nlohmann::json& graveyard, int index) const;
    // Writes the dropped stacks of every yard whose save holds no stack list.
    void SeedSave(StateRepository& repository) const;
    // Seeds the save, then loads every yard under a top node named YardName(index).
    Engine::LoadResult Load(Engine::Scene& scene, Engine::SceneLoader& loader, const std::filesystem::path& graveyard,
                            StateRepository& repository) const;

private:
    StressSize size;
};

} // namespace App
