#pragma once

#include "engine/core/Ref.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Engine {
class Scene;
}
namespace Model::ItemCarrying {
class CarryableItemDump;
class CarryableItemSlot;
class DynamicStackManager;
} // namespace Model::ItemCarrying

namespace App {

// Checks that a save is one the level can restore as it stands: every saving slot's entry names an item type,
// every dump's count is a count the dump can hold, and the dropped-stack list and each contents record it names
// parse. It reads through the level's own serializers, so it is built on a loaded scene before its first frame,
// while the scene data's counts are still in place.
class SaveCheck {
public:
    using Counts = std::map<std::string, std::int32_t>;

    struct Report {
        std::vector<std::string> problems; // each names the key
        Counts dumpCounts;                 // by key, for the dumps that have one saved
        std::size_t slotItems = 0;
        std::size_t stacks = 0;
        std::size_t stackItems = 0;
    };

    explicit SaveCheck(Engine::Scene& scene);

    // Reading does not write: the save is as it was afterwards.
    Report Inspect() const;

    // Every corpse of the world as restored, after the first frames: in saving slots (racks, the gravekeeper's
    // column, the wagon), in dropped stacks, and taken by the dumps (each dump's scene count less its count).
    struct Corpses {
        std::size_t inSlots = 0;
        std::size_t inStacks = 0;
        std::int64_t taken = 0;
        std::int64_t Total() const { return static_cast<std::int64_t>(inSlots + inStacks) + taken; }
    };
    Corpses CountCorpses() const;

    // A copy of a level in which no corpse is created or destroyed but by a dump's count: no spawners, no zombies,
    // no grave that is dug afresh or shows a fresh corpse, and dumps that take kClosedDumpCount under keys of their
    // own ("closed_" and the level's key). Played on a save, it must keep the total of CountCorpses at every frame.
    static nlohmann::json ClosedLevel(const nlohmann::json& level);
    static constexpr std::int32_t kClosedDumpCount = 1000;

    // A dump's count only goes down between two runs, except that a dump that a grave filler reopens may go from
    // 0 up to the filler's capacity.
    std::vector<std::string> CompareCounts(const Counts& before, const Counts& after) const;

private:
    struct Dump {
        Engine::Ref<Model::ItemCarrying::CarryableItemDump> dump;
        std::int32_t sceneCount = 0;
        std::int32_t reopensTo = 0; // 0: never reopened
    };

    void InspectStacks(const Model::ItemCarrying::DynamicStackManager& manager, Report& report) const;

    std::vector<Engine::Ref<Model::ItemCarrying::CarryableItemSlot>> slots;
    std::map<std::string, Dump> dumps; // by key
    std::vector<Engine::Ref<Model::ItemCarrying::DynamicStackManager>> managers;
};

} // namespace App
