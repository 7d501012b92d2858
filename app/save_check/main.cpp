// Checks a save left behind by the game (also one killed mid-write): it copies the file and its journal aside,
// loads the level over the copy through the game's own composition root, inspects every saved entry, runs the
// first frames (where everything restores) and reports each error line. With --counts it also compares the
// dumps' counts with the ones a previous check wrote there, and writes the new ones. It counts every corpse of the
// restored world ("corpses N": in saving slots, in dropped stacks, and taken by the dumps); with --closed-level it
// writes a copy of the level in which no corpse is made or destroyed instead, for the kill sweep.
//   gravekeeper_save_check --save FILE [--level FILE] [--assets DIR] [--counts FILE]
//   gravekeeper_save_check --closed-level OUT [--level FILE] [--assets DIR]
// Exit code 0: consistent; 1: problems, listed on stdout; 2: bad usage.
#include "app/Game.h"
#include "app/GameOptions.h"
#include "app/SaveCheck.h"
#include "engine/core/Log.h"
#include "engine/scene_data/SceneLoader.h"
#include "model/item_carrying/CarryableItemDump.h"

#include <fmt/format.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

App::SaveCheck::Counts ReadCounts(const fs::path& file)
{
    App::SaveCheck::Counts counts;
    std::ifstream in(file);
    std::string key;
    std::int32_t count = 0;
    while (in >> key >> count)
        counts[key] = count;
    return counts;
}

void WriteCounts(const fs::path& file, const App::SaveCheck::Counts& counts)
{
    std::ofstream out(file, std::ios::trunc);
    for (const auto& [key, count] : counts)
        out << key << ' ' << count << '\n';
}

// The copy keeps the killed game's WAL beside the file, so opening it replays what was committed.
fs::path CopyAside(const fs::path& save, const fs::path& folder)
{
    fs::create_directories(folder);
    const fs::path copy = folder / "save.db";
    fs::copy_file(save, copy, fs::copy_options::overwrite_existing);
    for (const char* journal : {"-wal", "-journal"})
        if (fs::exists(save.string() + journal))
            fs::copy_file(save.string() + journal, copy.string() + journal, fs::copy_options::overwrite_existing);
    return copy;
}

} // namespace

int main(int argc, char** argv)
{
    App::SaveCheckOptions parsed;
    if (std::optional<int> exitCode = App::ParseSaveCheckCommandLine(argc, argv, parsed))
        return *exitCode;
    const std::string& savePath = parsed.savePath;
    const std::string& levelPath = parsed.levelPath;
    const std::string& assetsPath = parsed.assetsPath;
    const std::string& countsPath = parsed.countsPath;
    const std::string& closedLevelPath = parsed.closedLevelPath;
    if (!closedLevelPath.empty()) {
        const fs::path from = levelPath.empty() ? App::Game::FindAssets(assetsPath) / "levels/graveyard.json"
                                                : fs::path(levelPath);
        Engine::Result<nlohmann::json> level = Engine::SceneLoader::ReadJson(from);
        if (!level) {
            fmt::print(stderr, "{}\n", level.error);
            return 2;
        }
        std::ofstream out(closedLevelPath, std::ios::trunc);
        out << App::SaveCheck::ClosedLevel(level.value).dump(1) << '\n';
        if (!out) {
            fmt::print(stderr, "{}: cannot be written\n", closedLevelPath);
            return 2;
        }
        return 0;
    }

    // A game killed before it created its save left nothing to lose, unless an earlier check saw one.
    if (!fs::exists(savePath)) {
        if (!countsPath.empty() && !ReadCounts(countsPath).empty()) {
            fmt::print("{}: the save is gone\n", savePath);
            return 1;
        }
        fmt::print("{}: consistent: no save yet\n", savePath);
        return 0;
    }

    const fs::path folder = fs::temp_directory_path() / fmt::format("gravekeeper-save-check-{}", getpid());
    std::vector<std::string> problems;
    App::SaveCheck::Report report;
    App::SaveCheck::Corpses corpses;
    {
        Engine::ScopedLogCapture log;
        App::GameOptions options;
        options.headless = true;
        options.savePath = CopyAside(savePath, folder).string();
        options.levelPath = levelPath;
        options.assetsPath = assetsPath;
        App::Game game(options);
        if (Engine::Result<> started = game.Start(); !started) {
            fmt::print("{}: the game does not start: {}\n", savePath, started.error);
            fs::remove_all(folder);
            return 1;
        }
        for (const std::string& notice : game.Notices())
            problems.push_back(notice);

        App::SaveCheck check(game.GetScene());
        report = check.Inspect();
        problems.insert(problems.end(), report.problems.begin(), report.problems.end());
        log.Clear();
        for (int frame = 0; frame < 3; ++frame)
            game.Step(1.0f / 60.0f);
        for (const std::string& line : log.Errors())
            problems.push_back("restoring: " + line);
        corpses = check.CountCorpses();

        if (!countsPath.empty()) {
            for (const std::string& rose : check.CompareCounts(ReadCounts(countsPath), report.dumpCounts))
                problems.push_back(rose);
            WriteCounts(countsPath, report.dumpCounts);
        }
    }
    fs::remove_all(folder);

    std::string counts;
    for (const auto& [key, count] : report.dumpCounts)
        counts += fmt::format(" {}={}", key, count);
    const std::string corpsesLine =
        fmt::format("corpses {} ({} in saving slots, {} in dropped stacks, {} taken by dumps)", corpses.Total(),
                    corpses.inSlots, corpses.inStacks, corpses.taken);
    if (problems.empty()) {
        fmt::print("{}: consistent: {} slot items, {} dropped stacks holding {} items; dump counts{}; {}\n", savePath,
                   report.slotItems, report.stacks, report.stackItems, counts.empty() ? " none" : counts, corpsesLine);
        return 0;
    }
    fmt::print("{}: {}\n", savePath, corpsesLine);
    for (const std::string& problem : problems)
        fmt::print("{}: {}\n", savePath, problem);
    return 1;
}
