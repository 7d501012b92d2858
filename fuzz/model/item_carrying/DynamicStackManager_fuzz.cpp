// The dropped-stack list record and the contents records, as the manager and its stacks restore them at start.
// Input: the first line is the list record; a line "N=text" is the contents record of stack N, "N:type" its
// type entry, ":type" the list's type entry (records get "System.String" unless told). Damaged records are
// expected and must be reported in the error log with the manager's or the stack's tag; a crash, a sanitizer
// report, an exception escaping the restore, or a list the manager writes afterwards that does not restore the
// same stacks, or reports anything but what the first start reported of the entries it keeps, is a finding.
#include "engine/core/Log.h"
#include "model/item_carrying/SavedWorld.h"
#include "support/FakePreferenceStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace SavedStateTests;

namespace {

constexpr const char* kListKey = "stacks";
constexpr const char* kPrefix = "stack_";

[[noreturn]] void Finding(const std::string& what)
{
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::abort();
}

void Fill(std::string_view input, Testing::FakePreferenceStore& store)
{
    const std::string listType = std::string(kListKey) + "_DataType";
    bool first = true;
    for (;;) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        if (first) {
            store.SetString(kListKey, line);
            store.SetString(listType, "System.String");
            first = false;
        } else if (const std::size_t eq = line.find('='); eq != std::string_view::npos) {
            const std::string key = kPrefix + std::string(line.substr(0, eq));
            store.SetString(key, line.substr(eq + 1));
            if (!store.HasKey(key + "_DataType"))
                store.SetString(key + "_DataType", "System.String");
        } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            const std::string key = colon == 0 ? std::string(kListKey) : kPrefix + std::string(line.substr(0, colon));
            store.SetString(key + "_DataType", line.substr(colon + 1));
        }
        if (end == std::string_view::npos)
            return;
        input.remove_prefix(end + 1);
    }
}

std::set<std::int32_t> Indices(const DynamicStackManager& manager)
{
    std::set<std::int32_t> indices;
    for (const auto& [index, stack] : manager.Stacks())
        indices.insert(index);
    return indices;
}

void CheckLog(const Engine::ScopedLogCapture& log)
{
    for (const std::string& line : log.Errors())
        if (line.rfind("[DynamicStackManager] ", 0) != 0 && line.rfind("[DynamicStack] ", 0) != 0)
            Finding("an error without the manager's or the stack's tag: " + line);
}

// What a report is about: the list entry it names (its reason may change once the stack that shared its index is
// gone), else the whole line.
std::string Subject(const std::string& line)
{
    constexpr std::string_view kEntry = "[DynamicStackManager] Entry \"";
    if (line.rfind(kEntry, 0) != 0)
        return line;
    const std::size_t end = line.find("\" of the stack list", kEntry.size());
    return line.substr(0, end);
}

// Session rethrows what a component's phase throws: a damaged record must be reported, never thrown.
void StepOrFind(Session& run, const char* when)
{
    try {
        run.Step();
    } catch (const std::exception& e) {
        Finding(std::string("an exception escaped ") + when + ": " + e.what());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Testing::FakePreferenceStore store;
    Fill(std::string_view(reinterpret_cast<const char*>(data), size), store);

    std::set<std::int32_t> written;
    std::set<std::string> reported;
    {
        Engine::ScopedLogCapture log;
        Session run(store);
        DynamicStackManager& manager = run.MakeManager(kListKey, kPrefix);
        ItemCarrier& player = run.MakeCarrier("player", 2);
        player.GetNode().SetPosition({1000, 0, 1000});
        StepOrFind(run, "the restore");
        for (const auto& [index, stack] : manager.Stacks())
            if (stack && stack->Stack().ItemsInStack() > Session::kDroppedSlots)
                Finding("a restored stack holds more items than it has slots");
        StepOrFind(run, "the first frame of the restored stacks");
        CheckLog(log);
        for (const std::string& line : log.Errors())
            reported.insert(Subject(line));

        // A drop rewrites the list from the live stacks.
        run.GiveCorpses(player, 2);
        try {
            manager.SpawnStack({3, 0, 3}, &player);
        } catch (const std::exception& e) {
            Finding(std::string("dropping after a restore threw: ") + e.what());
        }
        written = Indices(manager);
    }

    // What the manager wrote is read back by the next start exactly. It reports again only entries it could not
    // restore the first time and kept for the player.
    Engine::ScopedLogCapture log;
    Session next(store);
    DynamicStackManager& manager = next.MakeManager(kListKey, kPrefix);
    StepOrFind(next, "the restore of a list the manager wrote");
    for (const std::string& line : log.Errors())
        if (!reported.contains(Subject(line)))
            Finding("a list the manager wrote is reported damaged: " + line);
    if (Indices(manager) != written)
        Finding("a list the manager wrote restores other stacks");
    return 0;
}
