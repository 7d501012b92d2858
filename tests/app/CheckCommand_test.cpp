/*
 * Compares the check command with the game itself, on a private copy of the shipped assets that
 * the tests damage. The fixture reads, breaks and rewrites JSON files in the copy; Check runs the
 * command on chosen files and Play starts a headless game on the same copy. The rule under test is
 * agreement: files that pass must be playable, and files that are refused must stop the game's
 * start. Three tests pin exact messages for chosen faults, and the last one damages the files
 * pseudo-randomly in a repeatable series.
 */
#include "app/CheckCommand.h"

#include "app/Game.h"
#include "app/GameOptions.h"
#include "engine/core/Log.h"
#include "engine/scene_data/SceneLoader.h"
#include "support/TempFolder.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ElementsAre;

// A copy of the shipped assets to break.
class CheckCommand : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so damage done in one test does not reach the
    // next. The folder member is constructed before this body runs.
    CheckCommand() { fs::copy(GK_ASSETS_DIR, folder.Path() / "assets", fs::copy_options::recursive); }

    fs::path Assets() const { return folder.Path() / "assets"; }
    fs::path File(const std::string& relative) const { return Assets() / relative; }
    // The whole set a game needs, as full paths into the copy. A level checked together with its
    // templates and settings gives the answer that Play is compared with.
    std::vector<std::string> ShippedFiles() const
    {
        std::vector<std::string> files;
        for (const char* name : {"levels/graveyard.json", "templates/bullet.json", "templates/corpse.json",
                                 "templates/dropped_stack.json", "templates/zombie.json", "settings/items.json"})
            files.push_back(File(name).string());
        return files;
    }
    // Throws on an unreadable file, since an ASSERT cannot be used in a function that returns a
    // value; GoogleTest turns the exception into a test failure.
    json Read(const std::string& relative) const
    {
        Engine::Result<json> document = Engine::SceneLoader::ReadJson(File(relative));
        if (!document)
            throw std::runtime_error(document.error);
        return document.value;
    }
    void Write(const std::string& relative, const json& document) const
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before anything reads it.
        std::ofstream(File(relative)) << document.dump(1);
    }
    // The pointer of a top node's component, and the same as messages give it (the node named).
    static std::pair<std::string, std::string> Component(const json& level, const std::string& node,
                                                         const std::string& type)
    {
        // For a component at index 1 of the node "Player" at index 2, the pair is
        // "/nodes/2/components/1" and "/nodes/2 (Player)/components/1". The first addresses the
        // JSON, the second is matched against messages. Looking the indexes up keeps the tests
        // valid when the level's nodes are reordered.
        const auto& nodes = level.at("nodes");
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            if (nodes[n].at("name") != node)
                continue;
            const auto& components = nodes[n].at("components");
            for (std::size_t c = 0; c < components.size(); ++c)
                if (components[c].at("type") == type)
                    return {fmt::format("/nodes/{}/components/{}", n, c),
                            fmt::format("/nodes/{} ({})/components/{}", n, node, c)};
        }
        throw std::runtime_error("no " + type + " on " + node);
    }
    // Replaces out and err with what this run wrote and returns the command's exit code, which the
    // tests expect to be 0 when all is well and 1 when something is refused.
    int Check(const std::vector<std::string>& files, std::string& out, std::string& err) const
    {
        std::ostringstream o, e;
        const int code = App::CheckFiles(files, Assets(), o, e);
        out = o.str();
        err = e.str();
        return code;
    }
    // Starts the game on the copy and plays a second of it.
    bool Play(std::string& error) const
    {
        App::GameOptions options;
        options.headless = true;
        options.assetsPath = Assets().string();
        options.levelPath = File("levels/graveyard.json").string();
        options.savePath = (folder.Path() / "save.db").string();
        // An earlier Play in the same test may have left a save here; without the removal its
        // contents would be restored into this run. Removing a file that is not there is no error.
        fs::remove(options.savePath);
        App::Game game(options);
        if (Engine::Result<> started = game.Start(); !started) {
            error = started.error;
            return false;
        }
        // Sixty steps of 1/60 s make the second. Faults that show only once the world moves need
        // these steps, as Start alone would not reach them.
        for (int frame = 0; frame < 60; ++frame)
            game.Step(1.0f / 60.0f);
        return true;
    }

    // Holds the copied assets and the save that Play uses.
    TestSupport::TempFolder folder;
};

// The "ok" line is looked for with the item settings' full path, which shows that this file was
// really checked and not passed over.
TEST_F(CheckCommand, TheShippedFilesAreOkIncludingTheItemSettings)
{
    std::string out, err;
    EXPECT_EQ(Check(ShippedFiles(), out, err), 0) << err;
    EXPECT_THAT(out, testing::HasSubstr(File("settings/items.json").string() + ": ok\n"));
    EXPECT_EQ(err, "");
}

// Each of these passed the check; the game then crashed, hung or refused the file at start.
TEST_F(CheckCommand, ValuesTheGameCannotPlayAreReportedWithTheNodeNamed)
{
    const json level = Read("levels/graveyard.json");
    // One fault per case, as the component to break, the field to replace, the new value and the
    // reason expected after the field's pointer.
    const struct {
        const char* what;
        const char* node;
        const char* component;
        const char* field;
        json value;
        std::string expected;
    } cases[] = {
        {"a stack without slots", "Player", "ItemStack", "slots", json::array(),
         "expected at least one slot: a stack without slots carries nothing"},
        {"a negative grave capacity", "Grave0", "GraveFiller", "capacity", -3, "expected 0 or more corpses, found -3"},
        {"solver passes that never end a frame", "Player", "VerletSolver", "solverIterations", 2000000000,
         "expected at most 100 passes a step, found 2000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts again from the undamaged level, so a case holds exactly one fault and the
        // comparison with a single message line is valid.
        json broken = level;
        const auto [pointer, reported] = Component(level, c.node, c.component);
        // The plain pointer is used for the write, since the form with the node's name in brackets
        // does not address anything in the document.
        broken[json::json_pointer(pointer + "/fields/" + c.field)] = c.value;
        Write("levels/graveyard.json", broken);
        std::string out, err;
        EXPECT_EQ(Check({File("levels/graveyard.json").string()}, out, err), 1);
        const std::string message =
            File("levels/graveyard.json").string() + ": " + reported + "/fields/" + c.field + ": " + c.expected;
        EXPECT_EQ(err, message + "\n");
        std::string error;
        // The refusal is intended, so the log lines of this start are captured.
        Engine::ScopedLogCapture quiet;
        EXPECT_FALSE(Play(error));
        EXPECT_EQ(error, message) << "the game refuses it with the same words";
    }
}

TEST_F(CheckCommand, AMisspeltAnimationEventIsReportedWithItsNodeAndTheGameRefusesIt)
{
    json zombie = Read("templates/zombie.json");
    // The indexes are fixed to the shipped template's layout; the assertion below stops the test
    // if the template has changed and the pointer no longer leads to the "Hit" event.
    const json::json_pointer operation("/nodes/0/children/0/components/0/fields/states/1/events/1/operation");
    ASSERT_EQ(zombie[operation], "Hit") << "the test follows the template";
    zombie[operation] = "Hitt";
    Write("templates/zombie.json", zombie);
    std::string out, err;
    EXPECT_EQ(Check({File("templates/zombie.json").string()}, out, err), 1);
    const std::string message =
        File("templates/zombie.json").string() +
        ": /nodes/0 (Zombie)/children/0 (Model)/components/0/fields/states/1/events/1/operation: animation event "
        "\"Hitt\" has no receiver on node \"Zombie/Model\" (no component of it has that operation)";
    EXPECT_EQ(err, message + "\n");
    std::string error;
    Engine::ScopedLogCapture quiet;
    EXPECT_FALSE(Play(error));
    // The check was given the template alone, so its message begins with the template's path. The
    // game reaches the template through the level, which puts the level's path, the spawner's
    // component and its field in front of the same text.
    const std::string spawner = Component(Read("levels/graveyard.json"), "Woods", "ZombieSpawner").second;
    EXPECT_EQ(error, File("levels/graveyard.json").string() + ": " + spawner +
                         "/fields/zombiePrefab: in the template: " + message)
        << "the game refuses it with the same words, through the level that spawns it";
}

TEST_F(CheckCommand, BrokenItemSettingsAreReportedAsTheGameReportsThem)
{
    // One unknown Key gives two errors: the row's own, and the one saying that Corpse has no row,
    // because "Coffin" does not count as a row for any type.
    Write("settings/items.json", json::parse(R"({"Data": [{"Key": "Coffin", "Prefab": "templates/corpse.json"}]})"));
    std::string out, err;
    EXPECT_EQ(Check({File("settings/items.json").string()}, out, err), 1);
    EXPECT_EQ(err, File("settings/items.json").string() + ": /Data/0/Key: expected an item type, found the text "
                                                          "\"Coffin\"\n" +
                       File("settings/items.json").string() +
                       ": /Data: item type Corpse has no row; give every item type a template\n");
}

// Damaged copies of the shipped files, the same every run: whatever the check passes, the game must start on
// and play; whatever it refuses, the game must refuse too. A crash, a hang or a sanitizer report fails it.
TEST_F(CheckCommand, MutatedCopiesOfTheShippedFilesAreCheckedAsTheGamePlaysThem)
{
    const std::vector<std::string> targets{"levels/graveyard.json", "templates/corpse.json",
                                           "templates/dropped_stack.json", "templates/zombie.json",
                                           "templates/bullet.json", "settings/items.json"};
    // Parsed once, both as the source of every damaged copy and as the content written back after
    // it.
    std::vector<std::pair<std::string, json>> originals;
    for (const auto& target : targets)
        originals.emplace_back(target, Read(target));
    // Wrong types, values at or past the edges of ranges, empty values and lists of another
    // length. The text "templates" names a folder of the assets, so as a path it exists but is not
    // a file.
    const json replacements[] = {0, -1, 2000000000, -2147483648, 1e30, "", "Nope", json::array(), json::object(),
                                 nullptr, true, json::array({0, 0, 0}), "templates"};

    // GK_MUTATION_SEED and GK_MUTATIONS run another or a longer series; CI keeps to the short one.
    const char* seed = std::getenv("GK_MUTATION_SEED");
    const char* count = std::getenv("GK_MUTATIONS");
    // The standard fixes the output of mt19937 for a given seed, and the draws below use % instead
    // of a distribution, whose results may differ between libraries. A seed therefore gives the
    // same series everywhere.
    std::mt19937 random(seed ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)) : 19u);
    const int kMutations = count ? std::atoi(count) : 60;
    int refused = 0;
    Engine::ScopedLogCapture quiet;
    for (int mutation = 0; mutation < kMutations; ++mutation) {
        const auto& [target, original] = originals[random() % originals.size()];
        json broken = original;
        std::vector<json::json_pointer> pointers;
        // Flattening gives one entry per leaf, keyed by its JSON pointer, so any leaf of the
        // document can be drawn with one index.
        const json flat = original.flatten();
        for (auto it = flat.begin(); it != flat.end(); ++it)
            pointers.emplace_back(it.key());
        // Climbs 0 to 3 levels: with 2, "/nodes/3/components/1/fields/capacity" becomes
        // "/nodes/3/components/1". The loop stops at a member of the top level, so the document as
        // a whole is never replaced.
        json::json_pointer at = pointers[random() % pointers.size()];
        // Sometimes a whole object or list a few levels up.
        for (auto up = random() % 4; up > 0 && !at.parent_pointer().empty(); --up)
            at = at.parent_pointer();
        std::string what;
        // About one draw in four removes a member. Erasing by key works on objects only, so an
        // element of a list is replaced instead.
        if (random() % 4 == 0 && broken[at.parent_pointer()].is_object()) {
            broken[at.parent_pointer()].erase(at.back());
            what = "removed " + at.to_string();
        } else {
            const json& value = replacements[random() % std::size(replacements)];
            broken[at] = value;
            what = at.to_string() + " = " + value.dump();
        }
        SCOPED_TRACE(target + ": " + what);
        Write(target, broken);

        std::string out, err, error;
        bool checked = false, played = false;
        // Check and game are caught apart, so a throw in one is reported under its own name while
        // the other still runs and the original is still written back below.
        try {
            checked = Check(ShippedFiles(), out, err) == 0;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the check threw: " << e.what();
        }
        try {
            played = Play(error);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the game threw: " << e.what();
        }
        // Fails in both directions: a check that passes what the game refuses, and a check that
        // refuses what the game plays.
        EXPECT_EQ(checked, played) << "check: " << err << "game: " << error;
        refused += checked ? 0 : 1;
        // Without this, damage would pile up and the trace would no longer name the cause.
        Write(target, original);
    }
    // Agreement proves little if nothing was ever refused, so the series must contain at least one
    // refusal.
    EXPECT_GT(refused, 0);
}

} // namespace
