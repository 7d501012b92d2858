#include "engine/prefs/WalCheckpointer.h"
#include "support/TempFolder.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using Engine::WalCheckpointer;
using TestSupport::TempFolder;

namespace {

// A writer in WAL mode with a table of one row, and a way to read what the database file itself holds,
// leaving the log out: that is what checkpoints have copied so far.
class WalCheckpointerTest : public testing::Test {
protected:
    WalCheckpointerTest() : writer(folder.File(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    {
        writer.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                    "CREATE TABLE t (id INTEGER PRIMARY KEY, value INTEGER); INSERT INTO t VALUES (1, 0);"
                    "PRAGMA wal_checkpoint(TRUNCATE)");
    }

    std::unique_ptr<WalCheckpointer> Start(WalCheckpointer::Settings settings)
    {
        SQLite::Database own(folder.File(), SQLite::OPEN_READWRITE);
        own.exec("SELECT count(*) FROM sqlite_master");
        return std::make_unique<WalCheckpointer>(writer.getHandle(), std::move(own), settings);
    }

    void Write(int from, int to)
    {
        for (int i = from; i <= to; ++i)
            writer.exec("UPDATE t SET value = " + std::to_string(i));
    }

    // Null while a checkpoint is halfway through the copy and it does not read as a database yet.
    std::optional<int> ValueInDatabaseFile()
    {
        const fs::path copy = folder.File("copy.db");
        fs::remove(copy);
        fs::remove(folder.File("copy.db-wal"));
        fs::copy_file(folder.File(), copy);
        try {
            SQLite::Database database(copy, SQLite::OPEN_READONLY);
            return database.execAndGet("SELECT value FROM t").getInt();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    std::optional<int> WaitForValueInDatabaseFile(int expected)
    {
        std::optional<int> value;
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(5)))
            if ((value = ValueInDatabaseFile()) == expected)
                break;
        return value;
    }

    TempFolder folder;
    SQLite::Database writer;
};

constexpr std::chrono::hours kNever{1};

} // namespace

TEST_F(WalCheckpointerTest, CommitsNeverCheckpointAndTheLastCheckpointRunsOnStop)
{
    auto checkpointer = Start({1'000'000, kNever});
    Write(1, 2500); // SQLite on its own would have checkpointed twice by now

    EXPECT_EQ(ValueInDatabaseFile(), 0);
    checkpointer.reset();
    EXPECT_EQ(ValueInDatabaseFile(), 2500);
}

TEST_F(WalCheckpointerTest, AFullLogIsCheckpointedWithoutWaitingForTheIdleDelay)
{
    auto checkpointer = Start({50, kNever});
    Write(1, 60);
    // Only the wake-up of the 50th page can have started it; later commits are left for the next one.
    const std::optional<int> copied = WaitForValueInDatabaseFile(60);
    ASSERT_TRUE(copied.has_value());
    EXPECT_GE(*copied, 50);
    EXPECT_EQ(checkpointer->TakeFailure(), std::nullopt);
}

TEST_F(WalCheckpointerTest, AnIdleLogIsCheckpointedAfterTheDelay)
{
    auto checkpointer = Start({1'000'000, std::chrono::milliseconds(20)});
    Write(1, 3);
    EXPECT_EQ(WaitForValueInDatabaseFile(3), 3);
}
