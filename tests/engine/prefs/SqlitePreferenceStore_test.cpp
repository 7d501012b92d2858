#include "engine/prefs/SqlitePreferenceStore.h"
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
#include <string>

namespace fs = std::filesystem;
using Engine::SqlitePreferenceStore;
using TestSupport::TempFolder;

namespace {

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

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
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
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
         "it is a database of another program. It was left untouched; choose another save file."},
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
        other.exec("ROLLBACK");
    }
    auto store = OpenOrFail(file);
    EXPECT_EQ(store->GetInt("kept"), 1);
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
