#pragma once

#include "engine/prefs/FileLock.h"
#include "engine/prefs/IPreferenceStore.h"
#include "engine/prefs/IRecordStore.h"
#include "engine/prefs/WalCheckpointer.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {

// The preference store in one SQLite file (WAL; commits do not sync, checkpoints do). Sets and deletes change the store's copy in
// memory at once and reach the file together at the next Commit, in one transaction: the game commits after every
// frame, so a killed game loses at most its last frame and the file only ever holds states the world passed
// through. Copying the log back into the database runs on a thread of its own (WalCheckpointer), never inside a
// commit.
// While the store is open, an advisory lock (flock) on the save file keeps a second store, in this process or
// another copy of the game, from opening it, and SQLite's exclusive unix VFS keeps other programs out.
// Open checks a file's layout before it changes anything in it: the game's files are marked with an application
// id; any other program's database is refused untouched, and so is a damaged one (cut short, or failing SQLite's
// quick check).
// The first commit that fails (disk full, I/O error, the file removed or replaced) stops the saving for good: it
// is reported once, the file keeps what the last good commit left in it, and play goes on in memory. An entry that
// holds another kind than the one asked for, or a value no entry of that kind can hold (an int beyond 32 bits, a
// float that is not finite), is reported with its key and reads as the default.
// Every entry is read once, when the store opens: reads never touch the database, and a set that writes what the
// entry already holds changes nothing (restoring a level writes back most of what it read).
// Not thread-safe: use a store from one thread. Its checkpoint thread touches only a connection of its own.
class SqlitePreferenceStore final : public IPreferenceStore, public IRecordStore {
public:
    // Why a file could not be opened, so that the caller can choose what to do with it.
    enum class EOpenFailure { None, NotADatabase, Damaged, InUse, NotWritable, Other };

    struct [[nodiscard]] OpenResult {
        std::unique_ptr<SqlitePreferenceStore> store; // null when opening failed
        std::string error;                            // what went wrong and what to do, naming the file
        EOpenFailure failure = EOpenFailure::None;

        explicit operator bool() const { return store != nullptr; }
    };

    struct [[nodiscard]] MoveResult {
        std::filesystem::path movedTo; // empty when the file could not be moved
        std::string error;

        explicit operator bool() const { return !movedTo.empty(); }
    };

    // Creates the file and its folder when they are missing. A file that is not a save of this game, or that
    // another process holds, is reported and left exactly as it was.
    [[nodiscard]] static OpenResult Open(const std::filesystem::path& path);

    // Renames a file that cannot be used as a save, with its journal, to "<name>.damaged-<local time>" beside it
    // (a number is added when that name is taken). Nothing is ever deleted.
    [[nodiscard]] static MoveResult MoveAside(const std::filesystem::path& path);

    // $XDG_DATA_HOME/gravekeeper/save.db, else ~/.local/share/gravekeeper/save.db.
    static std::filesystem::path DefaultSavePath();

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    bool Holds(std::string_view key, IPreferenceStore::EKind kind) const override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    // One transaction; under a millisecond for a frame's few changes. After a failure, returns failed for every
    // frame that changed something, and writes nothing.
    CommitResult Commit() override;

    // Why the store stopped saving; empty while it saves.
    const std::string& SaveFailure() const { return saveFailure; }
    // Commits that wrote, since the store opened.
    std::uint64_t Commits() const { return commits; }
    // A test hook for crash tests: the process kills itself with SIGKILL right after its commit number `commit`
    // (counting from 1) reaches the file. 0 turns it off.
    void KillAfterCommit(std::uint64_t commit) { killAfterCommit = commit; }

    // The application id that marks the game's files (SQLite's header field, offset 68).
    static constexpr std::int32_t kApplicationId = 0x47726B70;

    // In key order; for tools that inspect a save.
    std::vector<std::string> Keys() const;

    // Records live in a table of their own ("records"), read once at open like the entries.
    std::optional<std::int64_t> Record(std::string_view name) const override;
    void SetRecord(std::string_view name, std::int64_t value) override;

    const std::filesystem::path& Path() const { return path; }

    // The numbers of an entry, for range checks.
    struct EntryView {
        std::int64_t integer = 0;
        double real = 0;
    };

private:
    enum EKind : int { KindInt = 0, KindFloat = 1, KindText = 2 };

    SqlitePreferenceStore(std::filesystem::path path, FileLock lock, SQLite::Database database,
                          SQLite::Database checkpointerConnection);

    // A row as it stands in the file: `kind` is its kind column, `valueType` SQLite's type of its value; the two
    // disagree, or name no kind, only in an edited or damaged save.
    struct Entry {
        int kind = KindInt;
        int valueType = 0;
        std::int64_t integer = 0;
        double real = 0;
        std::string text;
        // A deleted key keeps its entry, so that writing it again reuses the entry's memory instead of allocating.
        bool held = true;
        // Changed since the last commit: listed in `changed`.
        bool dirty = false;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Entries = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

    static bool HoldsKind(const Entry& entry, EKind kind);
    // The key's entry when it holds `kind`, else null, quietly.
    const Entry* Held(std::string_view key, EKind kind) const;
    // The key's entry when it holds `kind`, else null; an entry of another kind is reported with the default it
    // reads as.
    template <class T>
    const Entry* Find(std::string_view key, EKind kind, const T& defaultValue) const;
    // The key's entry, made when missing (from the spares while they last).
    Entries::value_type& EntryFor(std::string_view key);
    // The key's entry, set to hold `kind` and marked changed; the caller stores the value.
    Entry& Write(std::string_view key, EKind kind);
    void MarkChanged(Entries::value_type& entry);
    void WriteChanges();
    void StopSaving(std::string reason);
    bool FileReplaced() const;
    void ReadAll();
    void ReportFailure(std::string_view action, std::string_view key, const std::exception& error) const;
    void ReportCheckpointFailure();

    std::filesystem::path path;
    // Declared first so that it is released last, after both connections are closed (see FileLock).
    FileLock lock;
    SQLite::Database database;
    // Reused across calls; SQLite reads the bound text from them, so binding does not allocate.
    Entries entries;
    std::vector<Entries::node_type> spareEntries;
    // Entries and records changed since the last commit; nodes of their maps, which never move.
    std::vector<Entries::value_type*> changed;
    struct StoredRecord {
        std::int64_t value = 0;
        bool dirty = false;
    };
    using Records = std::map<std::string, StoredRecord, std::less<>>;
    Records records;
    std::vector<Records::value_type*> changedRecords;
    bool deleteAllPending = false;
    std::uint64_t commits = 0;
    std::uint64_t killAfterCommit = 0;
    std::string saveFailure;
    SQLite::Statement begin;
    SQLite::Statement commit;
    SQLite::Statement upsert;
    SQLite::Statement deleteKey;
    SQLite::Statement deleteAll;
    SQLite::Statement upsertRecord;
    // Declared last so that it stops before the writer's connection closes.
    WalCheckpointer checkpointer;
};

} // namespace Engine
