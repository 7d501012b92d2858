/*
 * Tests App::SaveCheck, which looks for entries in a save that the level could not restore. The
 * fixture writes raw database rows, starts a game on them and builds the checker over its scene.
 * Two tests run Inspect, on a sound save and on one full of faults; the third gives CompareCounts
 * pairs of dump counts from before and after. Problems are compared as whole texts in order.
 */
#include "app/SaveCheck.h"

#include "app/Game.h"
#include "engine/core/Log.h"
#include "support/TempFolder.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The game's level over a save written row by row, loaded but not yet started, as the checker sees it.
class SaveCheckTest : public ::testing::Test {
protected:
    // Takes the rows as SQL values, which allows saves the game itself would not write. With empty
    // rows no database is made, and the game starts without a save.
    App::SaveCheck& Load(const std::string& rows)
    {
        if (!rows.empty()) {
            // Lives only in this block, so the connection is closed before the game opens the same
            // file.
            SQLite::Database raw(folder.File(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // In the rows used here, kind 0 goes with whole numbers and kind 2 with texts. The
            // columns have to match what the game's store expects, or the rows cannot be read.
            raw.exec("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                     "WITHOUT ROWID");
            raw.exec("INSERT INTO preferences VALUES " + rows);
        }
        App::GameOptions options;
        options.headless = true;
        options.savePath = folder.File().string();
        options.assetsPath = GK_ASSETS_DIR;
        game = std::make_unique<App::Game>(options);
        const Engine::Result<> started = game->Start();
        // ASSERT_TRUE would not compile here, as it returns without a value and this method has to
        // return a reference.
        EXPECT_TRUE(started) << started.error;
        check = std::make_unique<App::SaveCheck>(game->GetScene());
        return *check;
    }

    TestSupport::TempFolder folder;
    Engine::ScopedLogCapture log;
    // Declared before the checker so that it is destroyed after it: the checker is built on this
    // game's scene.
    std::unique_ptr<App::Game> game;
    std::unique_ptr<App::SaveCheck> check;
};

} // namespace

TEST_F(SaveCheckTest, ASaveTheGameWroteIsConsistentAndCounted)
{
    // morgue_west_1 has a type but no value, which means an empty slot, so one slot item is
    // counted. The list names stacks 0 and 3, but only stack_0 has contents, two corpses; hence 2
    // stacks and 2 stack items.
    Load("('morgue_west_0', 2, 'Corpse'), ('morgue_west_0_DataType', 2, 'System.String'),"
         "('morgue_west_1_DataType', 2, 'System.String'),"
         "('grave_0', 0, 3), ('grave_0_DataType', 2, 'System.Int32'),"
         "('dropped_stacks', 2, '0@(1.50000000, 0.00000000, -4.25000000)|3@(-2.00000000, 0.00000000, 7.12500000)'),"
         "('dropped_stacks_DataType', 2, 'System.String'),"
         "('stack_0', 2, 'Corpse,Corpse'), ('stack_0_DataType', 2, 'System.String')");

    const App::SaveCheck::Report report = check->Inspect();

    // The streamed part runs only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    EXPECT_EQ(report.slotItems, 1u);
    EXPECT_EQ(report.stacks, 2u) << "stack 3 has no contents: it was being collected, and the next start finishes that";
    EXPECT_EQ(report.stackItems, 2u);
    EXPECT_EQ(report.dumpCounts, (App::SaveCheck::Counts{{"grave_0", 3}}));
}

TEST_F(SaveCheckTest, EveryEntryTheLevelCannotRestoreIsAProblemNamingItsKey)
{
    // The stack list is split at each bar. "7" has no position, "x" is not an index, "1" has two
    // coordinates where three are needed, and 2 is listed twice. The graves fail in two ways:
    // grave_0 holds a count out of range, grave_1 a text declared as an int.
    Load("('morgue_west_0', 2, 'Skeleton'), ('morgue_west_0_DataType', 2, 'System.String'),"
         "('morgue_west_1', 0, 1), ('morgue_west_1_DataType', 2, 'System.Object'),"
         "('grave_0', 0, 9), ('grave_0_DataType', 2, 'System.Int32'),"
         "('grave_1', 2, 'x'), ('grave_1_DataType', 2, 'System.Int32'),"
         "('dropped_stacks', 2, '7|x@(1, 0, 1)|1@(1, 2)|2@(1, 0, 1)|2@(3, 0, 3)'),"
         "('dropped_stacks_DataType', 2, 'System.String'),"
         "('stack_2', 2, 'Corpse,Bone'), ('stack_2_DataType', 2, 'System.String')");

    const App::SaveCheck::Report report = check->Inspect();

    const std::string file = folder.File().string();
    // The order is part of the check: slots, dumps, the stack list, then what the store reported.
    // The contents of stack_2 are judged at the first mention of index 2, so "Bone" comes before
    // the complaint about the second. grave_1 appears twice, once from the repository and once
    // from the store.
    EXPECT_EQ(report.problems,
              (std::vector<std::string>{
                  "slot \"morgue_west_0\" holds \"Skeleton\", which names no item type",
                  "slot \"morgue_west_1\" cannot be read: [PlayerPrefsRepository] INVALID DATA TYPE FOR KEY "
                  "\"morgue_west_1\"",
                  "dump \"grave_0\" holds the count 9, outside 0 to 8",
                  "dump \"grave_1\" cannot be read: [PlayerPrefsRepository] THE VALUE FOR KEY \"grave_1\" CANNOT BE "
                  "READ AS System.Int32",
                  "stack list \"dropped_stacks\" has the entry \"7\", not index@position",
                  "stack list \"dropped_stacks\" has the entry \"x@(1, 0, 1)\", not index@position",
                  "stack list \"dropped_stacks\": the position of entry \"1@(1, 2)\" cannot be read: Index was outside "
                  "the bounds of the array.",
                  "contents \"stack_2\" holds \"Bone\", which names no item type",
                  "stack list \"dropped_stacks\" names the index 2 twice",
                  "[SqlitePreferenceStore] The entry \"grave_1\" in the save file \"" + file +
                      "\" holds a text where an int is expected; it reads as 0",
              }));
    // A count out of range is reported but still kept, while the unreadable grave_1 gets none.
    EXPECT_EQ(report.dumpCounts, (App::SaveCheck::Counts{{"grave_0", 9}}));
}

// Graves are dug afresh after they fill: a count may go from 0 back up to the grave's capacity, nothing else.
TEST_F(SaveCheckTest, ACountOnlyFallsExceptAReopenedGraveFromZeroToItsCapacity)
{
    // No save is needed, but the level is: a dump's capacity, and whether it may reopen, cannot be
    // read from the counts alone.
    Load("");
    struct Case {
        App::SaveCheck::Counts before, after;
        std::vector<std::string> problems;
    };
    // From 0 a grave may reach 8 or less, so 6 passes as well as 8, and 9 is a fault. A rise from
    // 3 to 5 fails because the grave had not reached 0. The memorial does not reopen, so even 0 to
    // 1 is a fault. A count that first appears is accepted; one that disappears is reported as
    // lost.
    const Case cases[] = {
        {{{"grave_0", 5}}, {{"grave_0", 3}}, {}},
        {{{"grave_0", 0}}, {{"grave_0", 8}}, {}},
        {{{"grave_0", 0}}, {{"grave_0", 6}}, {}},
        {{}, {{"grave_0", 7}}, {}},
        {{{"grave_0", 3}}, {{"grave_0", 5}}, {"dump \"grave_0\" rose from 3 to 5"}},
        {{{"grave_0", 0}}, {{"grave_0", 9}}, {"dump \"grave_0\" rose from 0 to 9"}},
        {{{"memorial", 0}}, {{"memorial", 1}}, {"dump \"memorial\" rose from 0 to 1"}},
        {{{"grave_1", 4}}, {}, {"dump \"grave_1\" lost its count 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.before) + " -> " + testing::PrintToString(c.after));
        EXPECT_EQ(check->CompareCounts(c.before, c.after), c.problems);
    }
}
