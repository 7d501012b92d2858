/*
 * Reads a level's saved entries through the scene's own serializers and reports those that do not
 * fit, counts the corpses in the running scene, and compares two sets of dump counts. The
 * constructor gathers slots, dumps and stack managers once, and the other non-static methods work
 * from those lists. Inspect hands each manager to InspectStacks, and both fill one Report, whose
 * dumpCounts are in the form CompareCounts takes. ClosedLevel stands apart: it is static and edits
 * a copy of the level's JSON.
 */
#include "app/SaveCheck.h"

#include "engine/core/Enum.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "extensions/StringExtensions.h"
#include "gameplay/SceneComponents.h"
#include "gameplay/level/GraveFiller.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/DynamicStack.h"
#include "model/item_carrying/DynamicStackManager.h"
#include "model/item_carrying/ItemStack.h"
#include "model/item_carrying/ECarryable.h"
#include "persistence/PersistentStateSerializer.h"

#include <fmt/format.h>

#include <charconv>
#include <functional>
#include <set>
#include <string_view>

namespace App {

namespace {

using Model::ItemCarrying::CarryableItemDump;
using Model::ItemCarrying::CarryableItemSlot;
using Model::ItemCarrying::DynamicStackManager;
using Model::ItemCarrying::ECarryable;

using Gameplay::AllOf;

// Empty pieces are kept: "a||b" gives three pieces and an empty text gives one, so callers test
// for an empty text first. The pieces are views into the text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        const std::size_t at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return pieces;
        text.remove_prefix(at + 1);
    }
}

// The manager writes plain decimal digits; anything else did not come from it.
bool ParseIndex(std::string_view text, std::int32_t& index)
{
    // from_chars accepts a minus sign and stops at the first character that is no digit, hence the
    // tests on the sign and the end: "-3" and "12x" both fail. A number too large for the index
    // fails through the error code.
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(text.data(), last, index);
    return !text.empty() && error == std::errc() && end == last && index >= 0;
}

} // namespace

SaveCheck::SaveCheck(Engine::Scene& scene)
{
    for (CarryableItemSlot* slot : AllOf<CarryableItemSlot>(scene))
        if (slot->serializer)
            slots.emplace_back(slot);
    // Filled before the dumps are gathered, because the loop over them looks up here whether a
    // filler reopens each one.
    std::map<const CarryableItemDump*, std::int32_t> reopening;
    for (Gameplay::GraveFiller* filler : AllOf<Gameplay::GraveFiller>(scene))
        if (filler->dump && filler->reopenAfter > 0 && filler->capacity > 0)
            reopening[filler->dump.Get()] = filler->capacity;
    for (CarryableItemDump* dump : AllOf<CarryableItemDump>(scene)) {
        if (!dump->serializer)
            continue;
        auto found = reopening.find(dump);
        // AmountCanAccept is the scene's own count only until the save is restored. Taken later,
        // it would be the restored count, and CountCorpses would find nothing taken.
        dumps[dump->serializer->Key()] = {dump, dump->AmountCanAccept(), found == reopening.end() ? 0 : found->second};
    }
    for (DynamicStackManager* manager : AllOf<DynamicStackManager>(scene))
        managers.emplace_back(manager);
}

// A problem in one entry is noted and the pass goes on, so a single report covers the whole save.
// An object with nothing saved is no problem.
SaveCheck::Report SaveCheck::Inspect() const
{
    Report report;
    // The store reports entries of the wrong kind in the error log, and reads them as defaults.
    Engine::ScopedLogCapture log;

    for (const auto& slot : slots) {
        if (!slot || !slot->serializer->StateSerialized())
            continue;
        const std::string& key = slot->serializer->Key();
        try {
            const std::string saved = slot->serializer->GetStateGeneric<std::string>();
            if (Engine::ParseEnum<ECarryable>(saved))
                ++report.slotItems;
            else
                report.problems.push_back(fmt::format("slot \"{}\" holds \"{}\", which names no item type", key, saved));
        } catch (const Engine::GameException& error) {
            report.problems.push_back(fmt::format("slot \"{}\" cannot be read: {}", key, error.what()));
        }
    }

    for (const auto& [key, entry] : dumps) {
        if (!entry.dump || !entry.dump->serializer->StateSerialized())
            continue;
        try {
            const std::int32_t count = entry.dump->serializer->GetStateGeneric<std::int32_t>();
            // A reopened dump may hold more than the scene gave it: with a scene count of 5 and a
            // filler capacity of 8, a saved 7 passes and a 9 is reported.
            const std::int32_t most = std::max(entry.sceneCount, entry.reopensTo);
            if (count < 0 || count > most)
                report.problems.push_back(
                    fmt::format("dump \"{}\" holds the count {}, outside 0 to {}", key, count, most));
            // A count outside the range is still recorded, so that CompareCounts sees it too.
            report.dumpCounts[key] = count;
        } catch (const Engine::GameException& error) {
            report.problems.push_back(fmt::format("dump \"{}\" cannot be read: {}", key, error.what()));
        }
    }

    for (const auto& manager : managers)
        if (manager)
            InspectStacks(*manager, report);

    // Comes after the three passes, since the reads in them are what fills the capture.
    for (const std::string& line : log.Errors())
        report.problems.push_back(line);
    return report;
}

// Walks the list entry by entry, and for each entry that parses reads the contents record stored
// under the manager's prefix and the index. A bad entry is reported and skipped; only a missing
// serializer or an unreadable list ends the check.
void SaveCheck::InspectStacks(const DynamicStackManager& manager, Report& report) const
{
    auto* serializer = dynamic_cast<Persistence::PersistentStateSerializer*>(manager.serializer.Get());
    if (!serializer || !serializer->Repository()) {
        report.problems.push_back("the dropped-stack manager has no serializer to read its list through");
        return;
    }
    if (!serializer->StateSerialized())
        return;
    const std::string& key = serializer->Key();
    std::string list;
    try {
        list = serializer->GetStateGeneric<std::string>();
    } catch (const Engine::GameException& error) {
        report.problems.push_back(fmt::format("stack list \"{}\" cannot be read: {}", key, error.what()));
        return;
    }
    // Splitting an empty list would give one empty entry and report it as malformed, though it
    // only means that no stacks were dropped.
    if (list.empty())
        return;

    std::set<std::int32_t> seen;
    for (std::string_view entry : Split(list, '|')) {
        const std::vector<std::string_view> parts = Split(entry, '@');
        std::int32_t index = 0;
        // Exactly one "@" is required: "3" gives one part and "3@a@b" gives three, and both are
        // reported.
        if (parts.size() != 2 || !ParseIndex(parts[0], index)) {
            report.problems.push_back(fmt::format("stack list \"{}\" has the entry \"{}\", not index@position", key, entry));
            continue;
        }
        // The position itself is not needed; the conversion runs only to see whether it throws.
        try {
            (void)Extentions::StringExtensions::ToVector3(parts[1]);
        } catch (const Engine::GameException& error) {
            report.problems.push_back(
                fmt::format("stack list \"{}\": the position of entry \"{}\" cannot be read: {}", key, entry, error.what()));
            continue;
        }
        // A repeated index is left out before the counting, so that its contents are not added to
        // stackItems a second time.
        if (!seen.insert(index).second) {
            report.problems.push_back(fmt::format("stack list \"{}\" names the index {} twice", key, index));
            continue;
        }
        ++report.stacks;

        // A listed stack without contents is one whose last item was taken just before the list was rewritten:
        // the next start collects it.
        const std::string contentsKey = manager.keyPrefix + std::to_string(index);
        if (!serializer->Repository()->Has(contentsKey))
            continue;
        try {
            Persistence::DataAccessObjects::RepositoryDAO record;
            if (!serializer->Repository()->TryGet(contentsKey, record))
                continue;
            // The type is tested before AsString, so that a record of another kind becomes a
            // problem of its own.
            if (!record.Data.IsString()) {
                report.problems.push_back(fmt::format("contents \"{}\" is not a text", contentsKey));
                continue;
            }
            const std::string& contents = record.Data.AsString();
            if (contents.empty())
                continue;
            // Each name is judged alone: one unknown name is reported and its neighbours still
            // count.
            for (std::string_view piece : Split(contents, ',')) {
                if (Engine::ParseEnum<ECarryable>(piece))
                    ++report.stackItems;
                else
                    report.problems.push_back(
                        fmt::format("contents \"{}\" holds \"{}\", which names no item type", contentsKey, piece));
            }
        } catch (const Engine::GameException& error) {
            report.problems.push_back(fmt::format("contents \"{}\" cannot be read: {}", contentsKey, error.what()));
        }
    }
}

// Counts from the live objects and not from the saved entries, so the scene must have restored its
// state by the time of the call.
SaveCheck::Corpses SaveCheck::CountCorpses() const
{
    Corpses corpses;
    for (const auto& slot : slots)
        if (slot && slot->Occupied())
            ++corpses.inSlots;
    for (const auto& manager : managers) {
        if (!manager)
            continue;
        for (const auto& [index, stack] : manager->Stacks())
            if (stack)
                for (const auto& slot : stack->Stack().Slots())
                    if (slot && slot->Occupied())
                        ++corpses.inStacks;
    }
    // A dump that started at 10 and can still accept 7 has taken 3.
    for (const auto& [key, entry] : dumps)
        if (entry.dump)
            corpses.taken += entry.sceneCount - entry.dump->AmountCanAccept();
    return corpses;
}

nlohmann::json SaveCheck::ClosedLevel(const nlohmann::json& level)
{
    static const std::set<std::string> kMakers = {"CarryableItemSpawner", "StackSpawner", "PeriodicSpawner",
                                                  "ZombieSpawner", "GraveFiller"};
    nlohmann::json closed = level;
    // A std::function, because the lambda calls itself for each child and needs a name to do so.
    const std::function<void(nlohmann::json&)> close = [&](nlohmann::json& node) {
        if (auto components = node.find("components"); components != node.end() && components->is_array()) {
            // Two passes are needed: a serializer may stand before the dump in the array, so keys
            // can be renamed only once it is known whether the node has a dump.
            bool dump = false;
            nlohmann::json kept = nlohmann::json::array();
            for (auto& component : *components) {
                const std::string type = component.value("type", "");
                if (kMakers.contains(type))
                    continue;
                if (type == "CarryableItemDump") {
                    // Indexing creates the field when the level leaves it out, so a dump that
                    // relied on a default gets the closed count as well.
                    component["fields"]["amountCanAccept"] = kClosedDumpCount;
                    dump = true;
                }
                kept.push_back(std::move(component));
            }
            // Counts of their own, so that the counts the save holds for the level's dumps do not apply.
            for (auto& component : kept)
                if (dump && component.value("type", "") == "PersistentStateSerializer" && component.contains("fields") &&
                    component["fields"].contains("Key") && component["fields"]["Key"].is_string())
                    component["fields"]["Key"] = "closed_" + component["fields"]["Key"].get<std::string>();
            *components = std::move(kept);
        }
        // Children are visited whether or not the node itself has components.
        if (auto children = node.find("children"); children != node.end() && children->is_array())
            for (auto& child : *children)
                close(child);
    };
    if (auto nodes = closed.find("nodes"); nodes != closed.end() && nodes->is_array())
        for (auto& node : *nodes)
            close(node);
    return closed;
}

// Looks through the later counts for rises, then through the earlier ones for keys that have gone.
// A key that appears only in the later counts is accepted, as a dump may be saved for the first
// time between the two.
std::vector<std::string> SaveCheck::CompareCounts(const Counts& before, const Counts& after) const
{
    std::vector<std::string> problems;
    for (const auto& [key, count] : after) {
        auto earlier = before.find(key);
        if (earlier == before.end() || count <= earlier->second)
            continue;
        auto dump = dumps.find(key);
        // A key this level does not know counts as never reopened, so that a rise under it is
        // reported.
        const std::int32_t reopensTo = dump == dumps.end() ? 0 : dump->second.reopensTo;
        // With a capacity of 8, going from 0 to 6 is a reopening and passes; 2 to 6 is reported
        // because the dump was not used up, and 0 to 9 because it exceeds the capacity.
        if (earlier->second == 0 && reopensTo > 0 && count <= reopensTo)
            continue;
        problems.push_back(fmt::format("dump \"{}\" rose from {} to {}", key, earlier->second, count));
    }
    for (const auto& [key, count] : before)
        if (!after.contains(key))
            problems.push_back(fmt::format("dump \"{}\" lost its count {}", key, count));
    return problems;
}

} // namespace App
