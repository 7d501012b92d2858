/*
 * Runs App::ResetSave with string streams in place of the console and checks the exit code, the
 * printed text and the files left in a temporary folder. Reset wraps the call and gathers all
 * three results in an Outcome. The tests cover a save that a store still holds open, the choice of
 * files to remove, and the question asked before removal.
 */
#include "app/ResetSave.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using TestSupport::TempFolder;
using TestSupport::WriteBytes;

namespace {

struct Outcome {
    int exitCode = 0;
    std::string out, err;
};

// With yes set, the tests leave the answer empty, so a reset that asked anyway would meet the end
// of its input at once.
Outcome Reset(const fs::path& save, bool yes, const std::string& answer = {})
{
    App::GameOptions options;
    options.savePath = save.string();
    options.yes = yes;
    std::istringstream in(answer);
    std::ostringstream out, err;
    Outcome outcome;
    outcome.exitCode = App::ResetSave(options, in, out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

} // namespace

// A game playing on the save keeps it: it would otherwise go on saving into a removed file, and a second game
// could start a fresh one at the same path.
TEST(ResetSave, RefusesWhileAGameHoldsTheSaveAndRemovesNothing)
{
    TempFolder folder;
    const fs::path save = folder.File();
    // The store stays open until the test ends; that open store is what stands in for a running
    // game.
    auto opened = Engine::SqlitePreferenceStore::Open(save);
    ASSERT_TRUE(opened) << opened.error;
    opened.store->SetInt("grave_0", 3);
    opened.store->Commit();

    const Outcome outcome = Reset(save, true);

    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, save.string() + ": a game is playing on this save; close it first. Nothing was removed.\n");
    EXPECT_TRUE(fs::exists(save));
    // In SQLite's write-ahead mode this file can hold commits not yet copied into the database, so
    // removing it alone could already lose progress.
    EXPECT_TRUE(fs::exists(save.string() + "-wal"));
    // Differs from the 3 committed earlier, so the commit has a change to write.
    opened.store->SetInt("grave_0", 2);
    EXPECT_TRUE(opened.store->Commit().wrote) << "the game goes on saving";
}

TEST(ResetSave, RemovesTheDatabaseAndItsCompanionsOnly)
{
    TempFolder folder;
    const fs::path save = folder.File();
    // The damaged copy starts with the same name as the save, so removing by prefix would take it
    // too. The contents are a plain "x": a save that is not a valid database can still be reset.
    for (const char* name : {"save.db", "save.db-wal", "save.db-shm", "save.db.damaged-20260101-000000", "notes.txt"})
        WriteBytes(folder.File(name), "x");

    const Outcome outcome = Reset(save, true);

    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "Removed " + save.string() + "; the next game starts fresh.\n");
    EXPECT_FALSE(fs::exists(save));
    EXPECT_FALSE(fs::exists(save.string() + "-wal"));
    EXPECT_FALSE(fs::exists(save.string() + "-shm"));
    EXPECT_TRUE(fs::exists(folder.File("save.db.damaged-20260101-000000")));
    EXPECT_TRUE(fs::exists(folder.File("notes.txt")));
}

TEST(ResetSave, AsksFirstAndKeepsTheSaveUnlessTheAnswerIsYes)
{
    TempFolder folder;
    const fs::path save = folder.File();
    WriteBytes(save, "x");

    const Outcome kept = Reset(save, false, "n\n");
    EXPECT_EQ(kept.exitCode, 1);
    // The question ends without a line break, so the reply follows on the same line.
    EXPECT_EQ(kept.out, "Delete the save " + save.string() + " and start afresh? [y/N] Kept the save.\n");
    EXPECT_TRUE(fs::exists(save));

    const Outcome removed = Reset(save, false, "y\n");
    EXPECT_EQ(removed.exitCode, 0);
    EXPECT_FALSE(fs::exists(save));

    // The save is already gone after the call above; having nothing to remove counts as success,
    // not as an error.
    const Outcome none = Reset(save, true);
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, save.string() + ": no save to reset; the next game starts fresh.\n");
}
