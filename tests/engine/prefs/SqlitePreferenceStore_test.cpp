#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/core/Log.h"
#include "support/TempFolder.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>

namespace fs = std::filesystem;
using Engine::SqlitePreferenceStore;
using TestSupport::ReadBytes;
using TestSupport::TempFolder;
using TestSupport::WriteBytes;

namespace {

std::string InUseError(const fs::path& file)
{
    return "[SqlitePreferenceStore] Cannot open the save file \"" + file.string() +
           "\": another process is using it. Close the other copy of the game, or the program holding the file, "
           "and start again.";
}

std::unique_ptr<SqlitePreferenceStore> OpenOrFail(const fs::path& path)
{
    auto result = SqlitePreferenceStore::Open(path);
    EXPECT_TRUE(result) << result.error;
    return std::move(result.store);
}

} // namespace

TEST(SqlitePreferenceStore, WritesAndDeletesSurviveReopening)
{
    TempFolder folder;
    {
        auto store = OpenOrFail(folder.File());
        store->SetInt("dump", 4);
        store->SetFloat("x", -0.5f);
        store->SetString("gone", "soon");
        store->DeleteKey("gone");
    }
    auto store = OpenOrFail(folder.File());
    EXPECT_EQ(store->GetInt("dump"), 4);
    EXPECT_EQ(store->GetFloat("x"), -0.5f);
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"dump", "x"}));
}

// Records sit in their own table: the entries' rows and columns stay exactly as a save without records has them.
TEST(SqlitePreferenceStore, RecordsSurviveReopeningInATableOfTheirOwn)
{
    TempFolder folder;
    {
        auto store = OpenOrFail(folder.File());
        store->SetInt("dump", 4);
        store->SetRecord("best", 12);
        store->SetRecord("best", 30);
    }
    {
        auto store = OpenOrFail(folder.File());
        EXPECT_EQ(store->Record("best"), 30);
        EXPECT_EQ(store->Keys(), (std::vector<std::string>{"dump"}));
    }
    SQLite::Database file(folder.File(), SQLite::OPEN_READONLY);
    EXPECT_EQ(file.execAndGet("SELECT count(*) FROM preferences").getInt(), 1);
    EXPECT_EQ(file.execAndGet("SELECT group_concat(name || '=' || value) FROM records").getString(), "best=30");
}

TEST(SqlitePreferenceStore, AWriteSurvivesTheProcessBeingKilled)
{
    TempFolder folder;
    const fs::path file = folder.File();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto result = SqlitePreferenceStore::Open(file);
        if (!result)
            _exit(2);
        for (int i = 0; i < 50; ++i)
            result.store->SetInt("count", i);
        result.store->SetString("last", "written");
        kill(getpid(), SIGKILL); // no destructor, no close, no checkpoint
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    auto store = OpenOrFail(file);
    EXPECT_EQ(store->GetInt("count"), 49);
    EXPECT_EQ(store->GetString("last"), "written");
}

// Restoring a level writes back most of what it read; those writes must not reach the file, and a real change
// right after them must.
TEST(SqlitePreferenceStore, WritingWhatAnEntryHoldsCommitsNothingAndAChangeStillDoes)
{
    TempFolder folder;
    const fs::path file = folder.File();
    const fs::path log = file.string() + "-wal";
    auto store = OpenOrFail(file);
    struct Case {
        const char* name;
        std::function<void()> same;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"int", [&] { store->SetInt("count", 7); }, [&] { store->SetInt("count", 8); }},
        {"float", [&] { store->SetFloat("x", 0.25f); }, [&] { store->SetFloat("x", -0.25f); }},
        {"text", [&] { store->SetString("slot", "Corpse"); }, [&] { store->SetString("slot", "Corpse,Corpse"); }},
        {"another kind", [&] { store->SetString("count", "8"); }, [&] { store->SetInt("count", 8); }},
        // A deleted key holds nothing, so writing its old value again is a change.
        {"deleted", [&] { store->SetString("gone", "Corpse"); },
         [&] {
             store->DeleteKey("gone");
             EXPECT_FALSE(store->HasKey("gone"));
             EXPECT_EQ(store->GetString("gone", "none"), "none");
             store->SetString("gone", "Corpse");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.same();
        const std::string before = ReadBytes(log);
        for (int i = 0; i < 10; ++i)
            c.same();
        EXPECT_EQ(ReadBytes(log), before);
        c.change();
        EXPECT_NE(ReadBytes(log), before);
    }
    store.reset();
    store = OpenOrFail(file);
    EXPECT_EQ(store->GetInt("count"), 8);
    EXPECT_EQ(store->GetFloat("x"), -0.25f);
    EXPECT_EQ(store->GetString("slot"), "Corpse,Corpse");
    EXPECT_EQ(store->GetString("gone"), "Corpse");
}

TEST(SqlitePreferenceStore, CreatesAMissingFolder)
{
    TempFolder folder;
    const fs::path file = folder.File("deeper/still/save.db");
    auto store = OpenOrFail(file);
    store->SetInt("k", 1);
    EXPECT_TRUE(fs::exists(file));
}

TEST(SqlitePreferenceStore, AFileThatIsNotOursIsReportedAndLeftUntouched)
{
    using EOpenFailure = SqlitePreferenceStore::EOpenFailure;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
        EOpenFailure failure = EOpenFailure::NotADatabase;
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const fs::path& file) {
             std::string bytes;
             for (int i = 0; i < 4096; ++i)
                 bytes += static_cast<char>((i * 131 + 7) % 256);
             WriteBytes(file, bytes);
         },
         "it is not a database. It was left untouched; move it away or choose another save file."},
        {"a short text", [](const fs::path& file) { WriteBytes(file, "my notes\n"); },
         "it is not a database. It was left untouched; move it away or choose another save file."},
        {"another program's database",
         [](const fs::path& file) {
             SQLite::Database other(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             other.exec("CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
         },
         "it is a database of another program. It was left untouched; choose another save file.", EOpenFailure::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder.File();
        c.make(file);
        const std::string before = ReadBytes(file);

        auto result = SqlitePreferenceStore::Open(file);

        EXPECT_FALSE(result);
        EXPECT_EQ(result.error, "[SqlitePreferenceStore] Cannot open the save file \"" + file.string() + "\": " + c.reason);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_EQ(folder.EntryCount(), 1u) << "no journal or side file was left";
    }
}

TEST(SqlitePreferenceStore, AFileLockedByAnotherConnectionIsReported)
{
    TempFolder folder;
    const fs::path file = folder.File();
    OpenOrFail(file)->SetInt("kept", 1);
    const std::string expected = InUseError(file);
    {
        SQLite::Database other(file, SQLite::OPEN_READWRITE);
        other.exec("BEGIN EXCLUSIVE");
        auto result = SqlitePreferenceStore::Open(file);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error, expected);
        EXPECT_EQ(result.failure, SqlitePreferenceStore::EOpenFailure::InUse);
        other.exec("ROLLBACK");
    }
    auto store = OpenOrFail(file);
    EXPECT_EQ(store->GetInt("kept"), 1);
}

// A cut-off file still opens and reads its first pages; what was cut would read as missing and be written over.
TEST(SqlitePreferenceStore, ATruncatedSaveIsReportedAsDamagedAndLeftUntouched)
{
    TempFolder folder;
    const fs::path full = folder.File("full.db");
    {
        auto store = OpenOrFail(full);
        for (int i = 0; i < 200; ++i)
            store->SetString("morgue_" + std::to_string(i), std::string(40, 'a' + i % 26));
    } // the last connection folds the journal into the file
    const std::string bytes = ReadBytes(full);
    ASSERT_GT(bytes.size(), 4 * 4096u);

    for (std::size_t size : {std::size_t{50}, std::size_t{4096 + 100}, bytes.size() / 2, bytes.size() - 2048}) {
        SCOPED_TRACE(size);
        const fs::path file = folder.File("cut-" + std::to_string(size) + ".db");
        WriteBytes(file, bytes.substr(0, size));

        auto result = SqlitePreferenceStore::Open(file);

        EXPECT_FALSE(result);
        EXPECT_EQ(result.error, "[SqlitePreferenceStore] Cannot open the save file \"" + file.string() +
                                    "\": it is damaged. It was left untouched; move it away to start with a fresh save.");
        EXPECT_EQ(result.failure, SqlitePreferenceStore::EOpenFailure::Damaged);
        EXPECT_EQ(ReadBytes(file), bytes.substr(0, size));
    }
}

TEST(SqlitePreferenceStore, MoveAsideRenamesTheFileAndItsJournalAndNeverOverwrites)
{
    TempFolder folder;
    const fs::path file = folder.File();
    const std::regex movedName(R"(save\.db\.damaged-\d{8}-\d{6}(-1)?)");

    WriteBytes(file, "first");
    WriteBytes(file.string() + "-wal", "first journal");
    auto first = SqlitePreferenceStore::MoveAside(file);
    ASSERT_TRUE(first) << first.error;
    WriteBytes(file, "second"); // damaged again within the same second
    auto second = SqlitePreferenceStore::MoveAside(file);
    ASSERT_TRUE(second) << second.error;

    EXPECT_TRUE(std::regex_match(first.movedTo.filename().string(), movedName)) << first.movedTo;
    EXPECT_TRUE(std::regex_match(second.movedTo.filename().string(), movedName)) << second.movedTo;
    EXPECT_NE(first.movedTo, second.movedTo);
    EXPECT_EQ(ReadBytes(first.movedTo), "first");
    EXPECT_EQ(ReadBytes(first.movedTo.string() + "-wal"), "first journal");
    EXPECT_EQ(ReadBytes(second.movedTo), "second");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));

    auto missing = SqlitePreferenceStore::MoveAside(folder.File("none.db"));
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error.rfind("[SqlitePreferenceStore] Cannot move the save file \"" +
                                      folder.File("none.db").string() + "\" aside to \"",
                                  0),
              0u)
        << missing.error;
}

// An edited or damaged row reads as the default, as the contract says, and says so with the file and the key.
TEST(SqlitePreferenceStore, AnEntryOfAnotherKindIsReportedWithTheFileAndKey)
{
    TempFolder folder;
    const fs::path file = folder.File();
    {
        SQLite::Database raw(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.exec("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                 "INSERT INTO preferences VALUES ('count', 0, 5), ('text', 2, 'Corpse'), ('edited', 0, 'abc'),"
                 "('blob', 2, x'00ff')");
    }
    auto store = OpenOrFail(file);
    const std::string in = "\" in the save file \"" + file.string() + "\" holds ";
    struct Case {
        const char* name;
        std::function<void()> read;
        std::string error;
    };
    const Case cases[] = {
        {"an int read as a text", [&] { EXPECT_EQ(store->GetString("count", "none"), "none"); },
         "[SqlitePreferenceStore] The entry \"count" + in + "an int where a text is expected; it reads as \"none\""},
        {"a text read as a float", [&] { EXPECT_EQ(store->GetFloat("text", 1.5f), 1.5f); },
         "[SqlitePreferenceStore] The entry \"text" + in + "a text where a float is expected; it reads as 1.5"},
        {"an int row holding a text", [&] { EXPECT_EQ(store->GetInt("edited"), 0); },
         "[SqlitePreferenceStore] The entry \"edited" + in + "a text where an int is expected; it reads as 0"},
        {"a text row holding bytes", [&] { EXPECT_EQ(store->GetString("blob"), ""); },
         "[SqlitePreferenceStore] The entry \"blob" + in + "binary data where a text is expected; it reads as \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::ScopedLogCapture log;
        c.read();
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.error});
    }
    Engine::ScopedLogCapture log;
    EXPECT_EQ(store->GetInt("count"), 5);
    EXPECT_EQ(store->GetInt("missing", 3), 3);
    EXPECT_TRUE(log.Errors().empty()) << "a matching or a missing entry is no fault";
}

TEST(SqlitePreferenceStore, ASecondStoreOnAnOpenSaveIsReported)
{
    TempFolder folder;
    auto first = OpenOrFail(folder.File());
    auto second = SqlitePreferenceStore::Open(folder.File());
    EXPECT_FALSE(second);
    EXPECT_EQ(second.error, InUseError(folder.File()));
    first->SetInt("still", 2); // the first store keeps working
    EXPECT_EQ(first->GetInt("still"), 2);
}

TEST(SqlitePreferenceStore, ASaveOpenInAnotherProcessIsKeptFromOthersUntilThatProcessCloses)
{
    TempFolder folder;
    const fs::path file = folder.File();
    int opened[2];
    int release[2];
    ASSERT_EQ(pipe(opened), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(opened[0]);
        close(release[1]); // else the read below never sees the parent close its end
        auto result = SqlitePreferenceStore::Open(file);
        if (!result)
            _exit(2);
        result.store->SetInt("theirs", 7);
        char byte = 1;
        if (write(opened[1], &byte, 1) != 1)
            _exit(3);
        if (read(release[0], &byte, 1) < 0) // holds the store until the parent is done
            _exit(4);
        result.store.reset();
        _exit(0);
    }
    close(opened[1]);
    close(release[0]);
    char byte = 0;
    const bool childOpened = read(opened[0], &byte, 1) == 1; // EOF: the child failed to open
    close(opened[0]);
    if (!childOpened)
        close(release[1]);
    ASSERT_TRUE(childOpened);

    auto whileOpen = SqlitePreferenceStore::Open(file);
    EXPECT_FALSE(whileOpen);
    EXPECT_EQ(whileOpen.error, InUseError(file));
    SQLite::Database otherProgram(file, SQLite::OPEN_READONLY);
    EXPECT_THROW(otherProgram.execAndGet("SELECT count(*) FROM preferences"), SQLite::Exception);

    close(release[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    auto store = OpenOrFail(file);
    EXPECT_EQ(store->GetInt("theirs"), 7);
}

TEST(SqlitePreferenceStore, DefaultSavePathFollowsXdgDataHomeThenHome)
{
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");

    struct Case {
        const char* xdg; // null: unset
        const char* expected;
    };
    const Case cases[] = {
        {"/data/user", "/data/user/gravekeeper/save.db"},
        {nullptr, "/home/player/.local/share/gravekeeper/save.db"},
        {"", "/home/player/.local/share/gravekeeper/save.db"},
        {"relative/dir", "/home/player/.local/share/gravekeeper/save.db"},
    };
    setenv("HOME", "/home/player", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(SqlitePreferenceStore::DefaultSavePath(), fs::path(c.expected));
    }

    auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    };
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}
