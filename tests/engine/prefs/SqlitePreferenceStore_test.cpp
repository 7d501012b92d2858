/*
 * Checks what the SQLite store does with its file: what survives closing or a kill, which files it
 * refuses, and how it stops saving when a commit fails. Writes change what the store reads back at
 * once and reach the file together at Commit, so tests about the file commit first and then reopen
 * it, or look at it through a raw SQLite connection. A save admits one store at a time, so a store
 * has to be closed before the same path is opened again. Error texts are mostly compared whole,
 * which makes their wording part of what is tested.
 */
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/core/Log.h"
#include "support/TempFolder.h"

#include <SQLiteCpp/Database.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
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

// The full text expected when the save is held elsewhere, shared by the tests for a locking
// connection, a second store and another process.
std::string InUseError(const fs::path& file)
{
    return "[SqlitePreferenceStore] Cannot open the save file \"" + file.string() +
           "\": another process is using it. Close the other copy of the game, or the program holding the file, "
           "and start again.";
}

std::unique_ptr<SqlitePreferenceStore> OpenOrFail(const fs::path& path)
{
    auto result = SqlitePreferenceStore::Open(path);
    // A failed open is reported here but does not stop the test, because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    EXPECT_TRUE(result) << result.error;
    return std::move(result.store);
}

} // namespace

TEST(SqlitePreferenceStore, WritesAndDeletesSurviveReopening)
{
    TempFolder folder;
    {
        // The inner scope closes this store before the file is opened again below; a second store
        // on an open save is refused.
        auto store = OpenOrFail(folder.File());
        store->SetInt("dump", 4);
        store->SetFloat("x", -0.5f);
        store->SetString("gone", "soon");
        store->DeleteKey("gone");
        EXPECT_EQ(store->Commit().wrote, true);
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
        store->Commit();
    }
    {
        auto store = OpenOrFail(folder.File());
        EXPECT_EQ(store->Record("best"), 30);
        EXPECT_EQ(store->Keys(), (std::vector<std::string>{"dump"}));
    }
    SQLite::Database file(folder.File(), SQLite::OPEN_READONLY);
    EXPECT_EQ(file.execAndGet("SELECT count(*) FROM preferences").getInt(), 1);
    // A second SetRecord that added a row instead of replacing it would show up here as two pairs.
    EXPECT_EQ(file.execAndGet("SELECT group_concat(name || '=' || value) FROM records").getString(), "best=30");
}

TEST(SqlitePreferenceStore, AWriteSurvivesTheProcessBeingKilled)
{
    TempFolder folder;
    const fs::path file = folder.File();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit or the signal. Returning from the test body would let it
    // run on through the rest of the test program as a second copy.
    if (child == 0) {
        auto result = SqlitePreferenceStore::Open(file);
        if (!result)
            _exit(2);
        for (int i = 0; i < 50; ++i) {
            result.store->SetInt("count", i);
            result.store->Commit();
        }
        result.store->SetString("last", "written");
        result.store->Commit();
        // Left pending on purpose: after the kill the entry must still read "written", the value
        // of the last commit.
        result.store->SetString("last", "never committed");
        kill(getpid(), SIGKILL); // no destructor, no close, no checkpoint
        // Reached only if the kill had no effect; the parent then sees an exit instead of a signal
        // and fails.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The raw status is printed on failure, since a child that could not open the save leaves with
    // code 2.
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
    // SQLite's write-ahead log, where a commit lands first. Comparing its bytes before and after
    // shows whether a commit wrote anything, independently of what Commit reports.
    const fs::path log = file.string() + "-wal";
    auto store = OpenOrFail(file);
    struct Case {
        const char* name;
        // `same` writes a fixed value, so once committed, running it again changes nothing;
        // `change` leaves the entry different from that.
        std::function<void()> same;
        std::function<void()> change;
    };
    // The cases share one store and run in this order, and the checks after the loop rely on it.
    // "another kind" reuses "count": it holds the text "8" and then the int 8, so the characters
    // agree and the kind alone makes the change.
    const Case cases[] = {
        {"int", [&] { store->SetInt("count", 7); }, [&] { store->SetInt("count", 8); }},
        {"float", [&] { store->SetFloat("x", 0.25f); }, [&] { store->SetFloat("x", -0.25f); }},
        {"text", [&] { store->SetString("slot", "Corpse"); }, [&] { store->SetString("slot", "Corpse,Corpse"); }},
        {"another kind", [&] { store->SetString("count", "8"); }, [&] { store->SetInt("count", 8); }},
        // A key deleted in one frame holds nothing, so writing its old value again in the next is a change.
        {"deleted", [&] { store->SetString("gone", "Corpse"); },
         [&] {
             store->DeleteKey("gone");
             EXPECT_FALSE(store->HasKey("gone"));
             EXPECT_EQ(store->GetString("gone", "none"), "none");
             // The deletion needs a commit of its own. Within a single frame, deleting and writing
             // back the old value would leave the entry as the file already has it.
             EXPECT_TRUE(store->Commit().wrote);
             store->SetString("gone", "Corpse");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first write and commit bring the entry to the value; the ten repeats below are then
        // the writes that must not reach the log.
        c.same();
        store->Commit();
        const std::string before = ReadBytes(log);
        for (int i = 0; i < 10; ++i)
            c.same();
        EXPECT_FALSE(store->Commit().wrote);
        EXPECT_EQ(ReadBytes(log), before);
        c.change();
        EXPECT_TRUE(store->Commit().wrote);
        EXPECT_NE(ReadBytes(log), before);
    }
    // Closed explicitly first: in the assignment below the new store is opened before the old one
    // would be released, so the open would be refused.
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
    // Two levels of folder are missing, so creating just the last one would not be enough.
    const fs::path file = folder.File("deeper/still/save.db");
    auto store = OpenOrFail(file);
    store->SetInt("k", 1);
    // Nothing has been committed yet, so the file has to exist without a commit.
    EXPECT_TRUE(fs::exists(file));
}

TEST(SqlitePreferenceStore, AFileThatIsNotOursIsReportedAndLeftUntouched)
{
    using EOpenFailure = SqlitePreferenceStore::EOpenFailure;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
        // The default serves the two cases that are no database at all; the others name their
        // failure.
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
        // Named like ours, with the same column names, in WAL mode: still not the game's layout.
        {"another program's table named preferences",
         [](const fs::path& file) {
             SQLite::Database other(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             other.exec("PRAGMA journal_mode = WAL");
             other.exec("CREATE TABLE preferences (key, kind, value); INSERT INTO preferences VALUES ('a', 0, 1)");
         },
         "it is a database of another program. It was left untouched; choose another save file.", EOpenFailure::Other},
        {"the game's tables and one more",
         [](const fs::path& file) {
             SQLite::Database other(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             // The preferences table has the layout the store accepts elsewhere; the extra table
             // alone makes the file foreign.
             other.exec("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                        "WITHOUT ROWID; CREATE TABLE notes (text)");
         },
         "it is a database of another program. It was left untouched; choose another save file.", EOpenFailure::Other},
        {"the game's layout marked by another program",
         [](const fs::path& file) {
             SQLite::Database other(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             // Here the layout fits and the mark does not, so a matching layout is not enough once
             // a file carries another program's mark.
             other.exec("PRAGMA application_id = 1234; CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind "
                        "INTEGER NOT NULL, value) WITHOUT ROWID");
         },
         "it is a database of another program. It was left untouched; choose another save file.", EOpenFailure::Other},
        {"marked as the game's, with another layout",
         [](const fs::path& file) {
             SQLite::Database other(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             // The reverse case: the mark claims the file for the game, so a wrong layout counts
             // as damage and not as another program's file.
             other.exec(fmt::format("PRAGMA application_id = {}; CREATE TABLE preferences (key, value)",
                                    SqlitePreferenceStore::kApplicationId));
         },
         "it is damaged. It was left untouched; move it away to start with a fresh save.", EOpenFailure::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder.File();
        // The maker's connection closes when it returns, so the bytes read next are the finished
        // file.
        c.make(file);
        const std::string before = ReadBytes(file);

        auto result = SqlitePreferenceStore::Open(file);

        EXPECT_FALSE(result);
        EXPECT_EQ(result.error, "[SqlitePreferenceStore] Cannot open the save file \"" + file.string() + "\": " + c.reason);
        EXPECT_EQ(result.failure, c.failure);
        // Opening must not alter a refused file, not even by setting the mark or switching the
        // journal mode.
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_EQ(folder.EntryCount(), 1u) << "no journal or side file was left";
    }
}

TEST(SqlitePreferenceStore, AFileLockedByAnotherConnectionIsReported)
{
    TempFolder folder;
    const fs::path file = folder.File();
    {
        // A proper save is made and closed first, so the lock taken below is the one reason left
        // for refusing it.
        auto store = OpenOrFail(file);
        store->SetInt("kept", 1);
        store->Commit();
    }
    const std::string expected = InUseError(file);
    {
        SQLite::Database other(file, SQLite::OPEN_READWRITE);
        // Takes the lock at once, without waiting for a first write, and holds it until the
        // rollback.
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
        store->Commit();
    } // the last connection folds the journal into the file
    const std::string bytes = ReadBytes(full);
    // Makes sure the cuts below differ and grow in order: with more than 16384 bytes, half the
    // file lies beyond 8192, well past the cut at 4196.
    ASSERT_GT(bytes.size(), 4 * 4096u);

    // The cuts run from 50 bytes, inside SQLite's 100-byte file header, to a file that lacks a
    // single byte. Even that last one must be noticed.
    for (std::size_t size :
         {std::size_t{50}, std::size_t{4096 + 100}, bytes.size() / 2, bytes.size() - 2048, bytes.size() - 1}) {
        SCOPED_TRACE(size);
        // Each cut gets a file of its own, so nothing left by one case can sway the next.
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
    // Eight digits, six digits and, if that name is taken, "-1". Both moves may match with or
    // without the suffix, because the clock can tick between them; that the two names differ is
    // checked separately.
    const std::regex movedName(R"(save\.db\.damaged-\d{8}-\d{6}(-1)?)");

    // Plain text will do, since moving a save aside must work on a file that cannot be opened as a
    // database.
    WriteBytes(file, "first");
    WriteBytes(file.string() + "-wal", "first journal");
    auto first = SqlitePreferenceStore::MoveAside(file);
    ASSERT_TRUE(first) << first.error;
    WriteBytes(file, "second"); // damaged again within the same second
    // This time there is no journal beside the file, which must not make the move fail.
    auto second = SqlitePreferenceStore::MoveAside(file);
    ASSERT_TRUE(second) << second.error;

    EXPECT_TRUE(std::regex_match(first.movedTo.filename().string(), movedName)) << first.movedTo;
    EXPECT_TRUE(std::regex_match(second.movedTo.filename().string(), movedName)) << second.movedTo;
    EXPECT_NE(first.movedTo, second.movedTo);
    EXPECT_EQ(ReadBytes(first.movedTo), "first");
    // The journal takes the new name plus "-wal", so SQLite would still find it beside the moved
    // save.
    EXPECT_EQ(ReadBytes(first.movedTo.string() + "-wal"), "first journal");
    EXPECT_EQ(ReadBytes(second.movedTo), "second");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));

    auto missing = SqlitePreferenceStore::MoveAside(folder.File("none.db"));
    EXPECT_FALSE(missing);
    // Searching backwards from position 0 tests whether the text starts with this. The rest holds
    // the target name, which depends on the time, so the whole cannot be compared.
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
        // `value` has no declared type, so SQLite keeps a text or a blob even in a row marked as
        // an int. The kinds are 0 for int, 1 for float and 2 for text. 4294967303 is 2^32 + 7 and
        // would become 7 if cut to 32 bits, -2147483649 is one below INT_MIN, 1e39 is too large
        // for a float, and -9e999 overflows to minus infinity.
        raw.exec("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                 "INSERT INTO preferences VALUES ('count', 0, 5), ('text', 2, 'Corpse'), ('edited', 0, 'abc'),"
                 "('blob', 2, x'00ff'), ('wide', 0, 4294967303), ('below', 0, -2147483649), ('huge', 1, 1e39),"
                 "('infinite', 1, -9e999)");
    }
    auto store = OpenOrFail(file);
    // The middle part shared by the messages. It starts with the quote that closes the key's name,
    // so a case adds the key before it and what was found after it.
    const std::string in = "\" in the save file \"" + file.string() + "\" holds ";
    struct Case {
        const char* name;
        // Performs the read and checks the value that comes back; the loop checks the log.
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
        {"an int beyond 32 bits", [&] { EXPECT_EQ(store->GetInt("wide", 7), 7); },
         "[SqlitePreferenceStore] The entry \"wide" + in + "4294967303, which is beyond the range of an int; it reads as 7"},
        {"an int below 32 bits", [&] { EXPECT_EQ(store->GetInt("below", -1), -1); },
         "[SqlitePreferenceStore] The entry \"below" + in + "-2147483649, which is beyond the range of an int; it reads "
                                                           "as -1"},
        {"a float beyond a float's range", [&] { EXPECT_EQ(store->GetFloat("huge", 2.5f), 2.5f); },
         "[SqlitePreferenceStore] The entry \"huge" + in + "1e+39, which is not a finite float; it reads as 2.5"},
        {"an infinite float", [&] { EXPECT_EQ(store->GetFloat("infinite"), 0.0f); },
         "[SqlitePreferenceStore] The entry \"infinite" + in + "-inf, which is not a finite float; it reads as 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the comparison below also proves that the read logged
        // exactly one error.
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
    // The refusal must hold within one process too, with the same text as for another process.
    EXPECT_EQ(second.error, InUseError(folder.File()));
    first->SetInt("still", 2); // the first store keeps working
    EXPECT_EQ(first->GetInt("still"), 2);
}

TEST(SqlitePreferenceStore, ASaveOpenInAnotherProcessIsKeptFromOthersUntilThatProcessCloses)
{
    TempFolder folder;
    const fs::path file = folder.File();
    // `opened` carries one byte from child to parent once the child holds the save. `release`
    // carries no data: the parent closing its end is the signal. Both are created before the fork
    // so that both processes have them.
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
        result.store->Commit();
        char byte = 1;
        // Sent after the commit, so when the parent goes on, the save is held and contains
        // "theirs".
        if (write(opened[1], &byte, 1) != 1)
            _exit(3);
        // The normal result is 0, end of file, when the parent closes its end or dies; a negative
        // result alone is an error.
        if (read(release[0], &byte, 1) < 0) // holds the store until the parent is done
            _exit(4);
        // _exit runs no destructors, so the store has to be closed by hand.
        result.store.reset();
        _exit(0);
    }
    // The parent must drop its copy of the write end, or the read below would wait forever for a
    // child that left without writing.
    close(opened[1]);
    close(release[0]);
    char byte = 0;
    const bool childOpened = read(opened[0], &byte, 1) == 1; // EOF: the child failed to open
    close(opened[0]);
    // The assertion below leaves the test, so this end is closed here on that path; otherwise it
    // stays open to hold the child.
    if (!childOpened)
        close(release[1]);
    ASSERT_TRUE(childOpened);

    auto whileOpen = SqlitePreferenceStore::Open(file);
    EXPECT_FALSE(whileOpen);
    EXPECT_EQ(whileOpen.error, InUseError(file));
    SQLite::Database otherProgram(file, SQLite::OPEN_READONLY);
    // SQLite reads the file at the first query and not when connecting, so the lock shows up here
    // and the constructor above succeeds.
    EXPECT_THROW(otherProgram.execAndGet("SELECT count(*) FROM preferences"), SQLite::Exception);

    close(release[1]);
    int status = 0;
    // Waiting for the child to end makes sure its store is closed before the save is opened below.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    auto store = OpenOrFail(file);
    EXPECT_EQ(store->GetInt("theirs"), 7);
}

// A save of the game from before the mark is recognised by its layout alone, and marked.
TEST(SqlitePreferenceStore, AnUnmarkedSaveWithTheGamesLayoutIsAdoptedAndMarked)
{
    TempFolder folder;
    const fs::path file = folder.File();
    {
        SQLite::Database raw(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.exec("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                 "INSERT INTO preferences VALUES ('grave_0', 0, 3)");
    }
    // The temporary store lives until the end of this statement, so it is closed before the raw
    // connection looks at the mark.
    EXPECT_EQ(OpenOrFail(file)->GetInt("grave_0"), 3);
    SQLite::Database raw(file, SQLite::OPEN_READONLY);
    EXPECT_EQ(raw.execAndGet("PRAGMA application_id").getInt(), SqlitePreferenceStore::kApplicationId);
}

// Reads within a frame see its writes; the file sees them only once the frame commits.
TEST(SqlitePreferenceStore, WritesReachTheFileTogetherAtTheCommit)
{
    TempFolder folder;
    const fs::path file = folder.File();
    auto store = OpenOrFail(file);
    store->SetInt("grave_0", 3);
    store->SetString("stack_0", "Corpse");
    store->DeleteKey("grave_0");
    store->SetString("morgue_0", "Corpse");
    store->SetRecord("best", 9);
    EXPECT_FALSE(store->HasKey("grave_0"));
    EXPECT_EQ(store->GetString("stack_0"), "Corpse");
    EXPECT_EQ(store->Record("best"), 9);
    const auto rows = [&] {
        // A connection of its own sees committed rows only. Both tables must already exist before
        // the first commit, or the counts would throw.
        SQLite::Database raw(file, SQLite::OPEN_READONLY);
        return raw.execAndGet("SELECT count(*) FROM preferences").getInt() +
               raw.execAndGet("SELECT count(*) FROM records").getInt();
    };
    EXPECT_EQ(rows(), 0);

    const auto committed = store->Commit();
    EXPECT_TRUE(committed.wrote);
    EXPECT_FALSE(committed.failed);
    // Two entries, "stack_0" and "morgue_0", and one record; "grave_0" was set and deleted within
    // the frame and leaves no row.
    EXPECT_EQ(rows(), 3);
    // The whole frame counts as one commit, however many writes it held.
    EXPECT_EQ(store->Commits(), 1u);
    EXPECT_FALSE(store->Commit().wrote) << "nothing changed since";
}

namespace {

// Lets the process write files no bigger than `bytes` while it lives; writes beyond fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        // By default this signal ends the process. It is ignored before the limit drops, so that a
        // write that is too big returns an error instead.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Only the soft limit is lowered; an unprivileged process could not raise the hard one
        // again.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first, so the signal's old handling never returns while the low
        // limit still applies.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    // A copy's destructor would lift the limit while the original still relies on it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};

// The full text logged when saving stops. `why` is SQLite's own message for a failed write, or the
// store's sentence for a file that was removed or replaced.
std::string NoLongerSaved(const fs::path& file, const std::string& why)
{
    return "[SqlitePreferenceStore] The world is no longer being saved: the save file \"" + file.string() +
           "\" could not be written (" + why +
           "). It keeps the world as the last good save left it; play goes on without saving. Free space or check "
           "the disk, then start the game again.";
}

} // namespace

// The disk fills during play (here: the files may grow no further): the first commit that fails stops the saving
// for good, says so once, and the file keeps the last frame that was committed whole.
TEST(SqlitePreferenceStore, AFailedCommitStopsTheSavingOnceAndTheFileKeepsTheLastGoodFrame)
{
    TempFolder folder;
    const fs::path file = folder.File();
    auto store = OpenOrFail(file);
    store->SetString("first", "kept");
    // This commit also makes sure the journal exists, since its size is read below and file_size
    // throws for a missing file.
    ASSERT_TRUE(store->Commit().wrote);

    int lastGood = -1;
    int failedAt = -1;
    {
        Engine::ScopedLogCapture log;
        // Leaves 65536 bytes of growth. A frame holds 40000 bytes of text, so one frame fits and
        // two do not. The limit ends with this scope, before the save is reopened.
        const FileSizeLimit limit(fs::file_size(file.string() + "-wal") + 64 * 1024);
        // Stops at the first failure; 64 frames is a bound in case the limit never bites.
        for (int frame = 0; frame < 64 && failedAt < 0; ++frame) {
            // One frame's changes, big enough that a few of them outgrow the limit.
            store->SetInt("frame", frame);
            store->SetString("a", std::string(20000, static_cast<char>('a' + frame % 26)));
            store->SetString("b", std::string(20000, static_cast<char>('A' + frame % 26)));
            const auto committed = store->Commit();
            if (committed.failed)
                failedAt = frame;
            else
                lastGood = frame;
        }
        ASSERT_GE(failedAt, 0) << "the limit was never reached";
        EXPECT_EQ(store->GetInt("frame"), failedAt) << "play goes on in memory";
        store->SetInt("frame", 1000);
        EXPECT_TRUE(store->Commit().failed) << "a frame with changes after the failure is not saved either";
        EXPECT_FALSE(store->Commit().failed) << "a frame without changes has nothing to lose";
        EXPECT_EQ(store->SaveFailure(), "disk I/O error");
        const auto errors = log.Errors();
        // Two commits have failed by now, yet the message may appear once. Counting it allows
        // other errors in the log.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), NoLongerSaved(file, "disk I/O error")), 1)
            << testing::PrintToString(errors);
    }
    // At least one frame must have been saved under the limit, or -1 would go into the comparisons
    // below.
    ASSERT_GE(lastGood, 0);
    store.reset();
    store = OpenOrFail(file);
    // The number and both texts must come from the same frame: a mix would mean that part of the
    // failed frame reached the file.
    EXPECT_EQ(store->GetInt("frame"), lastGood);
    EXPECT_EQ(store->GetString("a"), std::string(20000, static_cast<char>('a' + lastGood % 26)));
    EXPECT_EQ(store->GetString("b"), std::string(20000, static_cast<char>('A' + lastGood % 26)));
    EXPECT_EQ(store->GetString("first"), "kept");
}

// A save removed or replaced under a running game would otherwise take the frames into a file nobody opens again.
TEST(SqlitePreferenceStore, ASaveRemovedOrReplacedUnderTheGameStopsTheSaving)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> act;
    };
    const Case cases[] = {
        {"removed", [](const fs::path& file) { fs::remove(file); }},
        {"replaced",
         [](const fs::path& file) {
             WriteBytes(file.string() + ".new", "another file");
             // The rename puts a different file under the same name, while the store still has the
             // old one open.
             fs::rename(file.string() + ".new", file);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder.File();
        auto store = OpenOrFail(file);
        store->SetInt("grave_0", 3);
        ASSERT_TRUE(store->Commit().wrote);
        c.act(file);
        // The value has to differ from the committed 3; writing 3 again would leave the commit
        // nothing to do and the loss unnoticed.
        store->SetInt("grave_0", 2);
        Engine::ScopedLogCapture log;
        const auto committed = store->Commit();
        EXPECT_TRUE(committed.failed);
        EXPECT_FALSE(committed.wrote);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{NoLongerSaved(file, "the file was removed or replaced by another")});
    }
}

TEST(SqlitePreferenceStore, DefaultSavePathFollowsXdgDataHomeThenHome)
{
    // Copies the value, because a later setenv may invalidate the pointer from getenv. The
    // optional keeps an unset variable apart from an empty one.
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
    // An absolute XDG_DATA_HOME is used as it is; unset, empty and relative ones fall back to
    // .local/share under HOME.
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
    // A mismatch above does not leave the test, since EXPECT_EQ carries on, so later tests get
    // their environment back either way.
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

// A writable save in a folder the game cannot write was reported as a save to give write access to.
TEST(SqlitePreferenceStore, ASaveInAFolderThatCannotBeWrittenNamesTheFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes every folder";
    TestSupport::TempFolder folder;
    const fs::path inner = folder.Path() / "saves";
    fs::create_directory(inner);
    const fs::path file = inner / "save.db";
    // Creates the save while the folder is still writable and closes it at once.
    OpenOrFail(file).reset();
    // Does nothing if closing already removed the journal; either way a later open would have to
    // create one.
    fs::remove(inner / "save.db-wal");
    // The folder can still be listed and entered, and the save itself stays writable, but no new
    // file can be made beside it.
    fs::permissions(inner, fs::perms::owner_read | fs::perms::owner_exec);
    auto result = SqlitePreferenceStore::Open(file);
    // Restored before the checks, so that the folder's contents can be deleted again whatever they
    // find.
    fs::permissions(inner, fs::perms::owner_all);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, "[SqlitePreferenceStore] Cannot open the save file \"" + file.string() +
                                "\": its folder \"" + inner.string() +
                                "\" cannot be written, and the game keeps its journal beside the save. Give the game "
                                "write access to the folder or choose another save file.");
}
