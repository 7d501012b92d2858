#pragma once

#include "engine/core/Ref.h"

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
