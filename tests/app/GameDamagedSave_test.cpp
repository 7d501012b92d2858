/*
 * Runs the whole game on saves, settings and levels that are damaged, locked, read-only or
 * missing, and checks what the player is told and what happens to the file. A test usually writes
 * the save directly through SQLite, starts a headless game on it, plays some frames with commits
 * and then compares notices, log errors and the stored entries. Two outcomes are kept apart: a
 * damaged save must not stop the game, while broken settings, levels or asset folders must stop it
 * with a message. In both, the player's data has to survive.
 */
#include "app/Game.h"

#include "engine/core/Log.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "support/TempFolder.h"

#include <SQLiteCpp/Database.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using TestSupport::ReadBytes;
using TestSupport::TempFolder;
using TestSupport::WriteBytes;

namespace {

// The whole game on a save of its own in a temporary folder.
class GameTest : public ::testing::Test {
protected:
    // Reads save at the time of the call, so a test that points save elsewhere must do so before
    // asking for the options.
    App::GameOptions Options() const
    {
        App::GameOptions options;
        options.headless = true;
        options.savePath = save.string();
        options.assetsPath = GK_ASSETS_DIR;
        return options;
    }

    // Rows as the store writes them: (key, kind 0 int / 2 text, value).
    void WriteSave(const std::string& rows) const
    {
        // Creates the table as well, so the file must not hold one yet; a test that writes several
        // saves removes the file in between. The rows are placed in the statement as they stand
        // and must be valid SQL.
        SQLite::Database raw(save, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The value column has no declared type, so SQLite keeps the integer 3 and the text '3'
        // apart. The cases with a value of the wrong kind depend on that.
        raw.exec("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID");
        raw.exec("INSERT INTO preferences VALUES " + rows);
    }

    // Nullopt when the key has no row. The value comes back as text whatever its kind, so a stored
    // integer 3 reads as "3". The read-only connection leaves the file as the game left it.
    std::optional<std::string> Entry(const std::string& key) const
    {
        SQLite::Database raw(save, SQLite::OPEN_READONLY);
        SQLite::Statement select(raw, "SELECT value FROM preferences WHERE key = ?");
        select.bind(1, key);
        if (!select.executeStep())
            return std::nullopt;
        return select.getColumn(0).getString();
    }

    TempFolder folder;
    // Initialised from folder, so it has to be declared after it.
    fs::path save = folder.File();
    Engine::ScopedLogCapture log;
};

// The opening that the store's messages about an unusable save share; the reason follows the
// colon.
std::string CannotOpen(const fs::path& file, const std::string& reason)
{
    return "[SqlitePreferenceStore] Cannot open the save file \"" + file.string() + "\": " + reason;
}

} // namespace

// What the player had is never thrown away: a file that is not a database is moved aside and a fresh save takes
// its place; a damaged or busy one is left as it is and the run is played without saving.
TEST_F(GameTest, ASaveThatCannotBeUsedIsKeptAndTheGameStillStarts)
{
    // A database file starts with SQLite's own header text. These bytes do not, so the file is
    // recognised as something else and not as a damaged save.
    const std::string garbage(3000, '\x5a');
    std::string valid;
    {
        // The scope closes the store before the file's bytes are read, so they form a complete
        // database.
        auto made = Engine::SqlitePreferenceStore::Open(folder.File("valid.db"));
        ASSERT_TRUE(made) << made.error;
        // A hundred values of 60 characters make at least 6000 bytes, more than one page of
        // SQLite's default 4096, so half of the file is missing real content.
        for (int i = 0; i < 100; ++i)
            made.store->SetString("morgue_" + std::to_string(i), std::string(60, 'x'));
        made.store->Commit();
    }
    valid = ReadBytes(folder.File("valid.db"));
    const std::string withoutSaving = "Playing without saving: progress of this run will not be kept.";

    struct Case {
        const char* name;
        std::string bytes;
        // A second connection holds the file while the game runs.
        bool lockedByAnother;
        // Whether the game is expected to go on saving: true only where a fresh save could take
        // the old file's place.
        bool persistent;
        std::vector<std::string> notices; // "{save}" and "{moved}" stand for the file and where it was moved
    };
    // The truncated file keeps its valid header, so it still counts as a database, but a damaged
    // one; that is why it stays in place while the garbage is moved aside. The placeholders are
    // needed because the paths are known only inside the loop.
    const Case cases[] = {
        {"not a database", garbage, false, true,
         {"The save file \"{save}\" is not a database: it was moved aside to \"{moved}\" and a fresh save was "
          "started."}},
        {"truncated", valid.substr(0, valid.size() / 2), false, false,
         {CannotOpen("{save}", "it is damaged. It was left untouched; move it away to start with a fresh save."),
          withoutSaving}},
        {"locked by another program", valid, true, false,
         {CannotOpen("{save}", "another process is using it. Close the other copy of the game, or the program "
                               "holding the file, and start again."),
          withoutSaving}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty folder for each case: the search below must not find a file that an earlier
        // case moved aside.
        fs::remove_all(folder.Path() / "run");
        fs::create_directories(folder.Path() / "run");
        save = folder.Path() / "run" / "save.db";
        WriteBytes(save, c.bytes);
        // Declared before the game and so destroyed after it, which keeps the lock for the whole
        // run. Without BEGIN EXCLUSIVE an open connection alone would not hold one.
        std::optional<SQLite::Database> other;
        if (c.lockedByAnother) {
            other.emplace(save, SQLite::OPEN_READWRITE);
            other->exec("BEGIN EXCLUSIVE");
        }

        App::Game game(Options());
        const Engine::Result<> started = game.Start();
        ASSERT_TRUE(started) << started.error;
        // Two seconds of play with a commit after every frame: a run without saving must leave the
        // file alone through the commits too, not just at the start.
        for (int frame = 0; frame < 120; ++frame) {
            game.Step(1.0f / 60.0f);
            game.Commit();
        }

        EXPECT_EQ(game.Persistent(), c.persistent);
        std::vector<std::string> expected = c.notices;
        std::optional<fs::path> moved;
        // rfind with position 0 tests for a prefix. The rest of the name is left open, so the test
        // does not depend on how the game makes it unique.
        for (const auto& entry : fs::directory_iterator(folder.Path() / "run"))
            if (entry.path().filename().string().rfind("save.db.damaged-", 0) == 0)
                moved = entry.path();
        for (std::string& notice : expected) {
            // The lengths 6 and 7 are those of "{save}" and "{moved}". One replacement is enough,
            // as no notice holds the same placeholder twice.
            if (auto at = notice.find("{save}"); at != std::string::npos)
                notice.replace(at, 6, save.string());
            if (auto at = notice.find("{moved}"); at != std::string::npos) {
                // Stops the test before an empty optional is read.
                ASSERT_TRUE(moved) << "the file was moved aside";
                notice.replace(at, 7, moved->string());
            }
        }
        // The whole list is compared in order, so an extra or repeated notice fails as well.
        EXPECT_EQ(game.Notices(), expected);
        if (moved) {
            // Moving aside must keep the content, and the game must really have written to the
            // fresh save that took its place.
            EXPECT_EQ(ReadBytes(*moved), c.bytes) << "kept byte for byte";
            EXPECT_GT(game.SavesWritten(), 0u);
        } else {
            EXPECT_EQ(ReadBytes(save), c.bytes) << "left exactly as it was";
        }
        // These outcomes are told to the player as notices and must not appear as errors in the
        // log.
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    }
}

// A count that cannot be right is reported and the grave keeps the count of the scene: never cut to 32 bits, never
// negative (a grave that takes without end), never the default 0 (a grave closed for good). The entry stays.
TEST_F(GameTest, AGraveCountThatCannotBeRightKeepsTheScenesCount)
{
    struct Case {
        const char* name;
        const char* rows;
        std::string error;
    };
    const std::string file = save.string();
    // 4294967303 is 2^32 + 7, so cutting it to 32 bits would give 7, a believable count. The wrong
    // results would be 7, -5, 0 or 3, and the scene's count for this grave is 8, so the expected
    // number cannot come about by mistake.
    const Case cases[] = {
        {"beyond 32 bits", "('grave_0', 0, 4294967303), ('grave_0_DataType', 2, 'System.Int32')",
         "[CarryableItemDump] The saved count under key \"grave_0\" cannot be read: [PlayerPrefsRepository] THE VALUE "
         "FOR KEY \"grave_0\" CANNOT BE READ AS System.Int32; the dump starts from 8"},
        {"negative", "('grave_0', 0, -5), ('grave_0_DataType', 2, 'System.Int32')",
         "[CarryableItemDump] The saved count under key \"grave_0\" is -5, below 0; the dump starts from 8"},
        {"no type entry", "('grave_0', 0, 3)",
         "[CarryableItemDump] The saved count under key \"grave_0\" cannot be read: [PersistentStateSerializer] THE "
         "VALUE FOR KEY \"grave_0\" HAS NO TYPE ENTRY; the dump starts from 8"},
        {"text", "('grave_0', 2, '3'), ('grave_0_DataType', 2, 'System.Int32')",
         "[CarryableItemDump] The saved count under key \"grave_0\" cannot be read: [PlayerPrefsRepository] THE VALUE "
         "FOR KEY \"grave_0\" CANNOT BE READ AS System.Int32; the dump starts from 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // WriteSave creates the table and would fail on the file of the previous case.
        fs::remove(save);
        WriteSave(c.rows);
        const std::optional<std::string> before = Entry("grave_0");
        // Drops the errors of the previous case, so the line looked for below must come from this
        // one.
        log.Clear();
        {
            // The inner scope destroys the game before the entry is read again, so a write made
            // while closing would be noticed too.
            App::Game game(Options());
            const Engine::Result<> started = game.Start();
            ASSERT_TRUE(started) << started.error;
            game.Step(1.0f / 60.0f);
            game.Commit();
            auto* grave = game.GetScene().Find("Grave0")->GetComponent<Model::ItemCarrying::CarryableItemDump>();
            EXPECT_EQ(grave->AmountCanAccept(), 8);
            // Only the expected line is looked for; other errors may stand beside it.
            const auto errors = log.Errors();
            EXPECT_NE(std::find(errors.begin(), errors.end(), c.error), errors.end()) << testing::PrintToString(errors);
        }
        EXPECT_EQ(Entry("grave_0"), before) << "the entry stays as it was";
    }
}

// A save the game may read but not write was played as a fresh world, as if the player had never played.
TEST_F(GameTest, AReadOnlySaveIsPlayedFromWhatItHoldsWithoutSaving)
{
    // Permission bits do not hold root back, so the file would stay writable and the situation
    // under test would not arise.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes every file";
    // The saved 3 differs from the scene's 8, so the count below shows whether the save was read
    // or a fresh world was played.
    WriteSave("('grave_0', 0, 3), ('grave_0_DataType', 2, 'System.Int32')");
    const std::string before = ReadBytes(save);
    // Leaves only the right to read, after the original bytes have been taken for the comparison
    // at the end.
    fs::permissions(save, fs::perms::owner_read);
    {
        App::Game game(Options());
        const Engine::Result<> started = game.Start();
        ASSERT_TRUE(started) << started.error;
        game.Step(1.0f / 60.0f);
        game.Commit();
        EXPECT_FALSE(game.Persistent());
        auto* grave = game.GetScene().Find("Grave0")->GetComponent<Model::ItemCarrying::CarryableItemDump>();
        EXPECT_EQ(grave->AmountCanAccept(), 3);
        EXPECT_THAT(game.Notices(),
                    testing::Contains(
                        "Playing from what the save holds, without saving: progress of this run will not be kept."));
    }
    // Done after the game is gone, so that the game never sees a writable file.
    fs::permissions(save, fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(save), before) << "the file stays as it was";
}

// Settings that cannot give the corpse its template stop the start before the save is opened: restoring through
// them would empty every slot and dropped stack and write the emptied world over the player's save.
TEST_F(GameTest, BrokenItemSettingsStopTheStartBeforeTheSaveIsTouched)
{
    const fs::path assets = folder.Path() / "assets";
    // The settings are broken in a copy, as the shipped assets are shared by the other tests.
    fs::copy(GK_ASSETS_DIR, assets, fs::copy_options::recursive);
    // A dropped stack at (2, 0, 3) holding two corpses: contents that would be lost if the game
    // restored them without a usable template.
    WriteSave("('dropped_stacks', 2, '0@(2.00000000, 0.00000000, 3.00000000)'),"
              "('dropped_stacks_DataType', 2, 'System.String'),"
              "('stack_0', 2, 'Corpse,Corpse'), ('stack_0_DataType', 2, 'System.String')");
    const std::string before = ReadBytes(save);
    struct Case {
        const char* name;
        const char* items;
        std::string error;
    };
    // The two cases fail at different points of the loader. The empty list has no faulty row and
    // fails the search for item types without one; the second row has a valid key and a template
    // that loads, and fails on the component its root lacks.
    const Case cases[] = {
        {"an empty list", R"({"Data": []})",
         "items.json: /Data: item type Corpse has no row; give every item type a template"},
        {"the corpse pointing at another template", R"({"Data": [{"Key": "Corpse", "Prefab": "templates/bullet.json"}]})",
         "items.json: /Data/0/Prefab: the template's root has no CarryableItem; give it one of type Corpse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(assets / "settings/items.json", c.items);
        App::GameOptions options = Options();
        options.assetsPath = assets.string();
        App::Game game(options);
        const Engine::Result<> started = game.Start();
        EXPECT_FALSE(started);
        // The loader's message comes first, unchanged, and the sentence about the unopened save
        // follows on a line of its own.
        EXPECT_EQ(started.error, c.error + "\nThe save was not opened; fix the item settings and start again.");
        EXPECT_EQ(ReadBytes(save), before);
        // SQLite puts a "-wal" file beside a database it uses with a write-ahead log. Its absence,
        // together with the unchanged bytes, shows that the save was not opened.
        EXPECT_FALSE(fs::exists(save.string() + "-wal"));
    }
}

// A save removed under a playing game stops the saving at the next commit, and the player is told on screen too.
TEST_F(GameTest, ASaveLostDuringPlayIsANoticeAndTheRunSaysSo)
{
    // No save exists yet, so the game creates one, and the first commit below must succeed before
    // the file is taken away.
    App::Game game(Options());
    const Engine::Result<> started = game.Start();
    ASSERT_TRUE(started) << started.error;
    game.Step(1.0f / 60.0f);
    game.Commit();
    ASSERT_FALSE(game.SaveLost());
    // On POSIX systems an open file can be removed while its handle goes on working. Writes could
    // then succeed without reaching any file the player has, so the game has to notice the loss
    // itself.
    fs::remove(save);
    // Ends at the first commit that notices the loss; the limit of 600 frames, ten seconds of
    // play, keeps a failing test from running forever.
    for (int frame = 0; frame < 600 && !game.SaveLost(); ++frame) {
        game.Step(1.0f / 60.0f);
        game.Commit();
    }
    ASSERT_TRUE(game.SaveLost());
    EXPECT_GT(game.SavesFailed(), 0u);
    ASSERT_FALSE(game.Notices().empty());
    // Only the last notice is compared, so earlier ones do not matter here.
    EXPECT_EQ(game.Notices().back(), "The world is no longer being saved: the save file \"" + save.string() +
                                         "\" could not be written (the file was removed or replaced by another). Free "
                                         "space or check the disk, then start the game again.");
}

// Each damaged entry is named with its key, the file once after them; everything else is restored, the damaged
// entries stay in the file for the player, and the game plays on.
TEST_F(GameTest, DamagedEntriesAreReportedByKeyAndFileAndTheRestIsRestored)
{
    // Each kind of damage appears once beside readable data. The list has an entry without "@" and
    // a good one; stack_0 and morgue_east_0 name unknown items; morgue_west_0 and grave_0 have a
    // type entry of another type; grave_1 holds a text declared as an int, and grave_2 an int
    // declared as a text.
    WriteSave("('dropped_stacks', 2, '7|0@(2.00000000, 0.00000000, 3.00000000)'),"
              "('dropped_stacks_DataType', 2, 'System.String'),"
              "('stack_0', 2, 'Corpse,Bone'), ('stack_0_DataType', 2, 'System.String'),"
              "('morgue_east_0', 2, 'Skeleton'), ('morgue_east_0_DataType', 2, 'System.String'),"
              "('morgue_west_0', 2, 'Corpse'), ('morgue_west_0_DataType', 2, 'System.Object'),"
              "('grave_0', 0, 3), ('grave_0_DataType', 2, 'Model.ItemCarrying.ECarryable'),"
              "('grave_1', 2, 'three'), ('grave_1_DataType', 2, 'System.Int32'),"
              "('grave_2', 0, 5), ('grave_2_DataType', 2, 'System.String')");

    // Held by pointer so that the game can be destroyed before the entries are read at the end.
    auto game = std::make_unique<App::Game>(Options());
    const Engine::Result<> started = game->Start();
    ASSERT_TRUE(started) << started.error;
    ASSERT_TRUE(game->Persistent());
    game->Step(1.0f / 60.0f);
    game->Commit();

    const std::string file = save.string();
    // The set must match exactly, in any order. Seven damaged entries give ten lines: grave_1 and
    // grave_2 are reported twice, by the store for the wrong kind and by the dump that falls back,
    // and the game adds one line for the file. The fallback is each grave's own count in the
    // scene, 10 for grave_1 and 8 for the other two.
    EXPECT_THAT(
        log.Errors(),
        testing::UnorderedElementsAre(
            "[DynamicStackManager] Entry \"7\" of the stack list under key \"dropped_stacks\" was not restored: it has "
            "no \"@\"",
            "[DynamicStack] Item \"Bone\" of the contents under key \"stack_0\" names no item type; a Corpse is "
            "restored in its place",
            "[CarryableItemSlot] Saved item \"Skeleton\" under key \"morgue_east_0\" names no item type; a Corpse is "
            "restored in its place",
            "[CarryableItemSlot] The saved item under key \"morgue_west_0\" cannot be read: [PlayerPrefsRepository] "
            "INVALID DATA TYPE FOR KEY \"morgue_west_0\"",
            "[CarryableItemDump] The saved count under key \"grave_0\" cannot be read: [PlayerPrefsRepository] INVALID "
            "DATA TYPE FOR KEY \"grave_0\"; the dump starts from 8",
            "[SqlitePreferenceStore] The entry \"grave_1\" in the save file \"" + file +
                "\" holds a text where an int is expected; it reads as 0",
            "[SqlitePreferenceStore] The entry \"grave_2\" in the save file \"" + file +
                "\" holds an int where a text is expected; it reads as \"\"",
            "[CarryableItemDump] The saved count under key \"grave_1\" cannot be read: [PlayerPrefsRepository] THE "
            "VALUE FOR KEY \"grave_1\" CANNOT BE READ AS System.Int32; the dump starts from 10",
            "[CarryableItemDump] The saved count under key \"grave_2\" cannot be read: [PlayerPrefsRepository] THE "
            "VALUE FOR KEY \"grave_2\" CANNOT BE READ AS System.String; the dump starts from 8",
            "[Game] The save file \"" + file +
                "\" holds entries that could not be restored as saved (each is named above). The file is kept; play "
                "goes on."));
    ASSERT_FALSE(log.Errors().empty());
    // The unordered match above says nothing about position, so the place of the closing line is
    // tested separately.
    EXPECT_EQ(log.Errors().back().rfind("[Game] ", 0), 0u) << "the file is named after the entries";
    EXPECT_EQ(game->Stats().restoredStacks, 1u) << "the readable entry of the list";

    log.Clear();
    // Ten more seconds of play: the damage is reported once at the start and must not be repeated
    // with later frames or commits.
    for (int frame = 0; frame < 600; ++frame) {
        game->Step(1.0f / 60.0f);
        game->Commit();
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    // Closes the save first, so the entries read below are what the finished run left behind.
    game.reset();
    EXPECT_EQ(Entry("grave_0_DataType"), "Model.ItemCarrying.ECarryable") << "what could not be read stays";
    EXPECT_EQ(Entry("grave_0"), "3");
}

// Where the program cannot go on, it says what is wrong with which file and stops with an error.
TEST_F(GameTest, ALevelOrAssetsFolderThatCannotBeUsedStopsTheStartWithTheFileNamed)
{
    // This path is never written, which makes it the case of a file that cannot be opened.
    const fs::path missing = folder.File("missing.json");
    const fs::path truncated = folder.File("truncated.json");
    const fs::path notNodes = folder.File("not_nodes.json");
    const fs::path unknownType = folder.File("unknown_type.json");
    WriteBytes(truncated, "{\"nodes\": [");
    WriteBytes(notNodes, "{\"nodes\": 5}");
    WriteBytes(unknownType, R"({"nodes": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    struct Case {
        fs::path level;
        std::string assets;
        std::string error;
    };
    // Errors in a level give the file and then the JSON pointer of the fault, with the node's name
    // in brackets. The last case leaves the level empty, since the missing assets folder is what
    // has to stop the start.
    const Case cases[] = {
        {missing, GK_ASSETS_DIR, missing.string() + ": cannot open the file"},
        {truncated, GK_ASSETS_DIR,
         truncated.string() + ": malformed JSON: [json.exception.parse_error.101] parse error at line 1, column 12: "
                              "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
                              "literal"},
        {notNodes, GK_ASSETS_DIR, notNodes.string() + ": /: expected \"nodes\": an array of nodes"},
        {unknownType, GK_ASSETS_DIR, unknownType.string() + ": /nodes/0 (A)/components/0/type: unknown component type \"Nope\""},
        {{}, folder.File("nowhere").string(),
         folder.File("nowhere").string() + ": the assets folder is missing (set --assets or GRAVEKEEPER_ASSETS)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The assets and the level are replaced per case, while the save path stays that of the
        // fixture.
        App::GameOptions options = Options();
        options.levelPath = c.level.string();
        options.assetsPath = c.assets;
        App::Game game(options);
        const Engine::Result<> started = game.Start();
        EXPECT_FALSE(started);
        EXPECT_EQ(started.error, c.error);
    }
}

TEST_F(GameTest, TheAssetsFolderComesFromTheOptionThenTheEnvironment)
{
    const char* saved = std::getenv("GRAVEKEEPER_ASSETS");
    // Copied because setenv may invalidate the pointer from getenv. The optional tells a variable
    // that was not set from one that was set to an empty text.
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("GRAVEKEEPER_ASSETS", "/nowhere/assets", 1);
    // An empty option falls back to the environment; a given one wins although the variable is
    // still set.
    EXPECT_EQ(App::Game::FindAssets(""), fs::path("/nowhere/assets"));
    EXPECT_EQ(App::Game::FindAssets("mine"), fs::path("mine"));

    App::GameOptions options = Options();
    // Options() fills in the shipped assets folder, which would win over the variable.
    options.assetsPath.clear();
    App::Game game(options);
    const Engine::Result<> started = game.Start();
    EXPECT_FALSE(started);
    EXPECT_EQ(started.error, "/nowhere/assets: the assets folder is missing (set --assets or GRAVEKEEPER_ASSETS)");

    // The environment belongs to the whole process, so later tests would otherwise look for their
    // assets in /nowhere. The checks above are EXPECTs, which let the test go on to this point
    // when they fail.
    if (before)
        setenv("GRAVEKEEPER_ASSETS", before->c_str(), 1);
    else
        unsetenv("GRAVEKEEPER_ASSETS");
}
