#include "engine/prefs/SqlitePreferenceStore.h"

#include "engine/core/Log.h"

#include <SQLiteCpp/Exception.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <pwd.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

namespace Engine {

namespace {

// Long enough to ride out a tool that reads the file for a moment, short enough to report a running copy
// of the game at once.
constexpr int kBusyTimeoutMs = 100;

// SQLite counts memory under one process-wide mutex that every allocation of every connection takes; the
// checkpointer's allocations would make commits wait on it. Only possible before SQLite initialises.
[[maybe_unused]] const bool memoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

// The checkpointer holds the WAL write lock for a moment when it reads the log's header while a commit
// rewrites it. SQLite's own busy handler would sleep a whole millisecond on that; yielding first rides it
// out in microseconds, and sleeping afterwards still gives up after about kBusyTimeoutMs.
int OnBusy(void*, int attempts)
{
    constexpr int kYields = 64;
    if (attempts < kYields) {
        sched_yield();
        return 1;
    }
    if (attempts < kYields + kBusyTimeoutMs) {
        usleep(1000);
        return 1;
    }
    return 0;
}

// SQLite's unix VFS in its exclusive flavour: the first lock takes a write lock on the file for the whole
// process and keeps it until the last connection closes, so no other program reads or writes the save
// meanwhile; connections inside the process share the WAL index in heap memory, not in a -shm file, and
// their locks cost no system call (a commit costs about half of what it does with the plain VFS).
constexpr const char* kVfs = "unix-excl";

constexpr std::string_view kInUse = "another process is using it. Close the other copy of the game, or the "
                                    "program holding the file, and start again.";
constexpr std::string_view kNotWritable = "it cannot be written. Give the game write access to it or choose "
                                          "another save file.";

class ResetOnExit {
public:
    explicit ResetOnExit(SQLite::Statement& statement) : statement(statement) {}
    ~ResetOnExit() { statement.tryReset(); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    SQLite::Statement& statement;
};

std::string CannotOpen(const std::filesystem::path& path, std::string_view reason)
{
    return fmt::format("[SqlitePreferenceStore] Cannot open the save file \"{}\": {}", path.string(), reason);
}

SqlitePreferenceStore::OpenResult Failed(const std::filesystem::path& path, std::string_view reason,
                                         SqlitePreferenceStore::EOpenFailure failure)
{
    return {nullptr, CannotOpen(path, reason), failure};
}

SqlitePreferenceStore::OpenResult DescribeOpenFailure(const std::filesystem::path& path, const SQLite::Exception& error)
{
    using EOpenFailure = SqlitePreferenceStore::EOpenFailure;
    switch (error.getErrorCode()) {
    case SQLITE_NOTADB:
        return Failed(path, "it is not a database. It was left untouched; move it away or choose another save file.",
                      EOpenFailure::NotADatabase);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Failed(path, "another process is using it. Close the other copy of the game, or the program holding "
                            "the file, and start again.",
                      EOpenFailure::InUse);
    case SQLITE_CORRUPT:
        return Failed(path, "it is damaged. It was left untouched; move it away to start with a fresh save.",
                      EOpenFailure::Damaged);
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return Failed(path, "it cannot be written. Give the game write access to it or choose another save file.",
                      EOpenFailure::NotWritable);
    default:
        return Failed(path, fmt::format("{}. Check the file and the folder that holds it.", error.what()),
                      EOpenFailure::Other);
    }
}

const char* KindName(int kind)
{
    switch (kind) {
    case 0: return "an int";
    case 1: return "a float";
    case 2: return "a text";
    default: return "an unknown kind";
    }
}

const char* ValueTypeName(int type)
{
    switch (type) {
    case SQLITE_INTEGER: return "an int";
    case SQLITE_FLOAT: return "a float";
    case SQLITE_TEXT: return "a text";
    case SQLITE_BLOB: return "binary data";
    default: return "no value";
    }
}

std::string Quoted(int value) { return std::to_string(value); }
std::string Quoted(float value) { return fmt::format("{}", value); }
std::string Quoted(std::string_view value) { return fmt::format("\"{}\"", value); }

std::string LocalTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// A database that holds tables but not ours belongs to someone else; adding ours would change their file.
bool BelongsToAnotherProgram(SQLite::Database& database)
{
    SQLite::Statement tables(database, "SELECT name FROM sqlite_master WHERE type = 'table'");
    bool anyTable = false;
    while (tables.executeStep()) {
        if (tables.getColumn(0).getString() == "preferences")
            return false;
        anyTable = true;
    }
    return anyTable;
}

} // namespace

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::Open(const std::filesystem::path& path)
{
    using EOpenFailure = SqlitePreferenceStore::EOpenFailure;
    // Steps in this order: nothing that can write runs before the file has been recognised as ours.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return Failed(path, "it is a folder. Choose a file name for the save.", EOpenFailure::Other);
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return Failed(path,
                          fmt::format("the folder \"{}\" cannot be created ({}). Create it or choose another save file.",
                                      folder.string(), ec.message()),
                          EOpenFailure::Other);
    }

    // The guard against a second store on this save, in this process or another copy of the game: SQLite's
    // exclusive VFS lets every connection of one process in (the checkpointer must get in), and tells another
    // process only at its first read, after a busy wait.
    int lockError = 0;
    FileLock lock = FileLock::TryAcquire(path, lockError);
    if (!lock.Held()) {
        if (lockError == EWOULDBLOCK)
            return Failed(path, kInUse, EOpenFailure::InUse);
        if (lockError == EACCES || lockError == EPERM || lockError == EROFS)
            return Failed(path, kNotWritable, EOpenFailure::NotWritable);
        return Failed(path, fmt::format("{}. Check the file and the folder that holds it.", std::strerror(lockError)),
                      EOpenFailure::Other);
    }

    try {
        SQLite::Database database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 0, kVfs);
        sqlite3_busy_handler(database.getHandle(), &OnBusy, nullptr);
        if (sqlite3_db_readonly(database.getHandle(), "main") == 1)
            return Failed(path, "it cannot be written. Give the game write access to it or choose another save file.",
                          EOpenFailure::NotWritable);
        // The first statement that reads the file: a stranger's file fails here, before anything is written.
        if (BelongsToAnotherProgram(database))
            return Failed(path, "it is a database of another program. It was left untouched; choose another save file.",
                          EOpenFailure::Other);
        // A truncated file still opens and reads its first pages; what was cut off would read as missing and
        // be written over.
        if (const std::string check = database.execAndGet("PRAGMA quick_check(1)").getString(); check != "ok")
            return Failed(path, "it is damaged. It was left untouched; move it away to start with a fresh save.",
                          EOpenFailure::Damaged);
        const std::string mode = database.execAndGet("PRAGMA journal_mode = WAL").getString();
        if (mode != "wal")
            return Failed(path,
                          fmt::format("its journal cannot be switched to WAL (it stays \"{}\"). Move the save to a "
                                      "local disk.",
                                      mode),
                          EOpenFailure::Other);
        database.exec("PRAGMA synchronous = NORMAL");
        // Takes the write lock now, so that a program writing the file is reported here and not at the first
        // save.
        database.exec("BEGIN IMMEDIATE");
        database.exec("CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT "
                      "NULL, value) WITHOUT ROWID");
        database.exec("CREATE TABLE IF NOT EXISTS records (name TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
                      "WITHOUT ROWID");
        database.exec("COMMIT");

        SQLite::Database checkpointerConnection(path, SQLite::OPEN_READWRITE, kBusyTimeoutMs, kVfs);
        checkpointerConnection.exec("PRAGMA synchronous = NORMAL");
        // A first read opens the log, which a checkpoint needs.
        checkpointerConnection.exec("SELECT count(*) FROM sqlite_master");
        return {std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(
                    path, std::move(lock), std::move(database), std::move(checkpointerConnection))),
                {},
                EOpenFailure::None};
    } catch (const SQLite::Exception& error) {
        return DescribeOpenFailure(path, error);
    }
}

// The journal goes along under the matching name, so that the pair still opens as one database in a tool; the
// WAL left behind would otherwise be replayed into the fresh save.
SqlitePreferenceStore::MoveResult SqlitePreferenceStore::MoveAside(const std::filesystem::path& path)
{
    const std::string stem = path.string() + ".damaged-" + LocalTimestamp();
    std::filesystem::path target = stem;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(target, ec) || std::filesystem::exists(target.string() + "-wal", ec); ++n)
        target = stem + "-" + std::to_string(n);
    std::filesystem::rename(path, target, ec);
    if (ec)
        return {{}, fmt::format("[SqlitePreferenceStore] Cannot move the save file \"{}\" aside to \"{}\": {}",
                                path.string(), target.string(), ec.message())};
    for (const char* journal : {"-wal", "-journal"}) {
        const std::filesystem::path from = path.string() + journal;
        if (std::filesystem::exists(from, ec))
            std::filesystem::rename(from, target.string() + journal, ec);
    }
    return {target, {}};
}

std::filesystem::path SqlitePreferenceStore::DefaultSavePath()
{
    const std::filesystem::path file = std::filesystem::path("gravekeeper") / "save.db";
    // A relative XDG_DATA_HOME is invalid and is ignored, as the XDG base directory rules say.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome) {
        std::filesystem::path base(dataHome);
        if (base.is_absolute())
            return base / file;
    }
    std::filesystem::path home;
    if (const char* value = std::getenv("HOME"); value && *value)
        home = value;
    else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        home = user->pw_dir;
    return home / ".local" / "share" / file;
}

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path filePath, FileLock heldLock,
                                             SQLite::Database openDatabase, SQLite::Database checkpointerConnection)
    : path(std::move(filePath)),
      lock(std::move(heldLock)),
      database(std::move(openDatabase)),
      upsert(database, "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"),
      deleteKey(database, "DELETE FROM preferences WHERE key = ?1"),
      deleteAll(database, "DELETE FROM preferences"),
      listKeys(database, "SELECT key FROM preferences ORDER BY key"),
      upsertRecord(database, "INSERT INTO records (name, value) VALUES (?1, ?2) "
                             "ON CONFLICT (name) DO UPDATE SET value = excluded.value"),
      checkpointer(database.getHandle(), std::move(checkpointerConnection), WalCheckpointer::Settings{})
{
    ReadAll();
}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

void SqlitePreferenceStore::ReportFailure(std::string_view action, std::string_view key,
                                          const std::exception& error) const
{
    Log::Error(fmt::format("[SqlitePreferenceStore] Could not {} \"{}\" in the save file \"{}\": {}", action, key,
                           path.string(), error.what()));
}

void SqlitePreferenceStore::ReportCheckpointFailure()
{
    if (std::optional<std::string> failure = checkpointer.TakeFailure())
        Log::Error(fmt::format("[SqlitePreferenceStore] Could not copy the log into the save file \"{}\": {}. "
                               "Saves go on into the log; check the disk and the file.",
                               path.string(), *failure));
}

namespace {

constexpr int kValueTypes[] = {SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT};

} // namespace

void SqlitePreferenceStore::ReadAll()
{
    SQLite::Statement all(database, "SELECT key, kind, value FROM preferences");
    while (all.executeStep()) {
        Entry entry;
        entry.kind = all.getColumn(1).getInt();
        const SQLite::Column value = all.getColumn(2);
        entry.valueType = value.getType();
        if (entry.valueType == SQLITE_INTEGER)
            entry.integer = value.getInt64();
        else if (entry.valueType == SQLITE_FLOAT)
            entry.real = value.getDouble();
        else if (entry.valueType == SQLITE_TEXT)
            entry.text = value.getString();
        entries.insert_or_assign(all.getColumn(0).getString(), std::move(entry));
    }
    SQLite::Statement allRecords(database, "SELECT name, value FROM records");
    while (allRecords.executeStep())
        records.insert_or_assign(allRecords.getColumn(0).getString(), allRecords.getColumn(1).getInt64());
    // Keys a running game writes for the first time (a slot filled for the first time) take ready entries.
    constexpr std::size_t kSpareEntries = 64;
    entries.reserve(entries.size() + kSpareEntries);
    Entries scratch;
    for (std::size_t i = 0; i < kSpareEntries; ++i) {
        auto node = scratch.extract(scratch.emplace(std::to_string(i), Entry{}).first);
        node.key().reserve(64);
        node.mapped().text.reserve(256);
        spareEntries.push_back(std::move(node));
    }
}

// The kind column and the value's own type agree in every row the store writes; a row where either differs was
// edited or damaged.
bool SqlitePreferenceStore::HoldsKind(const Entry& entry, EKind kind)
{
    return entry.kind == kind && entry.valueType == kValueTypes[kind];
}

const SqlitePreferenceStore::Entry* SqlitePreferenceStore::Held(std::string_view key, EKind kind) const
{
    const auto found = entries.find(key);
    return found != entries.end() && found->second.held && HoldsKind(found->second, kind) ? &found->second : nullptr;
}

template <class T>
const SqlitePreferenceStore::Entry* SqlitePreferenceStore::Find(std::string_view key, EKind kind,
                                                                const T& defaultValue) const
{
    const auto found = entries.find(key);
    if (found == entries.end() || !found->second.held)
        return nullptr;
    const Entry& entry = found->second;
    if (HoldsKind(entry, kind))
        return &entry;
    const char* held = entry.kind != kind ? KindName(entry.kind) : ValueTypeName(entry.valueType);
    Log::Error(fmt::format("[SqlitePreferenceStore] The entry \"{}\" in the save file \"{}\" holds {} where {} is "
                           "expected; it reads as {}",
                           key, path.string(), held, KindName(kind), Quoted(defaultValue)));
    return nullptr;
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const
{
    const auto found = entries.find(key);
    return found != entries.end() && found->second.held;
}

int SqlitePreferenceStore::GetInt(std::string_view key, int defaultValue) const
{
    const Entry* entry = Find(key, KindInt, defaultValue);
    return entry ? static_cast<int>(entry->integer) : defaultValue;
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float defaultValue) const
{
    const Entry* entry = Find(key, KindFloat, defaultValue);
    return entry ? static_cast<float>(entry->real) : defaultValue;
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    const Entry* entry = Find(key, KindText, defaultValue);
    return entry ? entry->text : std::string(defaultValue);
}

template <class Bind>
void SqlitePreferenceStore::Upsert(std::string_view key, Bind&& bindValue, Entry& written)
{
    ResetOnExit reset(upsert);
    try {
        keyBuffer.assign(key);
        upsert.bindNoCopy(1, keyBuffer);
        upsert.bind(2, written.kind);
        bindValue(upsert);
        upsert.exec(); // autocommit: its own transaction, committed when this returns
        if (const auto found = entries.find(key); found != entries.end()) {
            Entry& entry = found->second;
            entry.held = true;
            entry.kind = written.kind;
            entry.valueType = written.valueType;
            entry.integer = written.integer;
            entry.real = written.real;
            entry.text.assign(written.text);
        } else if (!spareEntries.empty()) {
            Entries::node_type node = std::move(spareEntries.back());
            spareEntries.pop_back();
            node.key().assign(key);
            node.mapped() = written;
            entries.insert(std::move(node));
        } else {
            entries.emplace(keyBuffer, written);
        }
    } catch (const SQLite::Exception& error) {
        ReportFailure("save", key, error);
    }
    ReportCheckpointFailure();
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value)
{
    if (const Entry* held = Held(key, KindInt); held && held->integer == value)
        return;
    pending.kind = KindInt;
    pending.valueType = SQLITE_INTEGER;
    pending.integer = value;
    pending.text.clear();
    Upsert(key, [value](SQLite::Statement& statement) { statement.bind(3, value); }, pending);
}

void SqlitePreferenceStore::SetFloat(std::string_view key, float value)
{
    // A float survives the trip through a double exactly.
    const double real = value;
    if (const Entry* held = Held(key, KindFloat); held && held->real == real)
        return;
    pending.kind = KindFloat;
    pending.valueType = SQLITE_FLOAT;
    pending.real = real;
    pending.text.clear();
    Upsert(key, [real](SQLite::Statement& statement) { statement.bind(3, real); }, pending);
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value)
{
    if (const Entry* held = Held(key, KindText); held && held->text == value)
        return;
    pending.kind = KindText;
    pending.valueType = SQLITE_TEXT;
    pending.text.assign(value);
    Upsert(key, [this](SQLite::Statement& statement) { statement.bindNoCopy(3, pending.text); }, pending);
}

void SqlitePreferenceStore::DeleteKey(std::string_view key)
{
    ResetOnExit reset(deleteKey);
    try {
        keyBuffer.assign(key);
        deleteKey.bindNoCopy(1, keyBuffer);
        deleteKey.exec();
        if (const auto found = entries.find(key); found != entries.end())
            found->second.held = false;
    } catch (const SQLite::Exception& error) {
        ReportFailure("delete", key, error);
    }
    ReportCheckpointFailure();
}

void SqlitePreferenceStore::DeleteAll()
{
    ResetOnExit reset(deleteAll);
    try {
        deleteAll.exec();
        entries.clear();
    } catch (const SQLite::Exception& error) {
        ReportFailure("delete", "*", error);
    }
    ReportCheckpointFailure();
}

std::vector<std::string> SqlitePreferenceStore::Keys() const
{
    ResetOnExit reset(listKeys);
    std::vector<std::string> keys;
    try {
        while (listKeys.executeStep())
            keys.push_back(listKeys.getColumn(0).getString());
    } catch (const SQLite::Exception& error) {
        ReportFailure("list", "*", error);
    }
    return keys;
}

std::optional<std::int64_t> SqlitePreferenceStore::Record(std::string_view name) const
{
    const auto found = records.find(name);
    return found == records.end() ? std::nullopt : std::optional<std::int64_t>(found->second);
}

void SqlitePreferenceStore::SetRecord(std::string_view name, std::int64_t value)
{
    if (const auto found = records.find(name); found != records.end() && found->second == value)
        return;
    ResetOnExit reset(upsertRecord);
    try {
        keyBuffer.assign(name);
        upsertRecord.bindNoCopy(1, keyBuffer);
        upsertRecord.bind(2, value);
        upsertRecord.exec();
        records.insert_or_assign(std::string(name), value);
    } catch (const SQLite::Exception& error) {
        ReportFailure("save the record", name, error);
    }
    ReportCheckpointFailure();
}

} // namespace Engine
