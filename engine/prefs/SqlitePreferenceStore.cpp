#include "engine/prefs/SqlitePreferenceStore.h"

#include "engine/core/Log.h"

#include <SQLiteCpp/Exception.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <pwd.h>
#include <signal.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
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


// SQLite keeps its journal beside the save, so a save the game may write in a folder it may not is the folder's
// fault, and the message says so.
std::string NotWritable(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) != 0)
        return fmt::format("its folder \"{}\" cannot be written, and the game keeps its journal beside the save. "
                           "Give the game write access to the folder or choose another save file.",
                           folder.string());
    return std::string(kNotWritable);
}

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
        return Failed(path, NotWritable(path), EOpenFailure::NotWritable);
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

constexpr std::string_view kDamaged = "it is damaged. It was left untouched; move it away to start with a fresh save.";
constexpr std::string_view kAnotherProgram =
    "it is a database of another program. It was left untouched; choose another save file.";

constexpr const char* kCreatePreferences =
    "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kCreateRecords =
    "CREATE TABLE IF NOT EXISTS records (name TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID";

std::uint32_t BigEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// What the file's own bytes say, read before SQLite opens it: SQLite reads the missing end of a file cut short as
// zeros without a word, and would take a stranger's file in before we could look at its marks.
enum class EHeader { Fresh, Sqlite, NotADatabase, Damaged, AnotherProgram };

EHeader ReadHeader(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0)
        return EHeader::Fresh; // missing or empty; SQLite reads its log, if there is one
    unsigned char header[100] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return EHeader::Sqlite; // SQLite says why
    const std::size_t read = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    constexpr char kMagic[] = "SQLite format 3";
    if (read < sizeof kMagic || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return EHeader::NotADatabase;
    if (read < sizeof header)
        return EHeader::Damaged;
    std::uint32_t pageSize = BigEndian(header + 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || size % pageSize != 0)
        return EHeader::Damaged;
    // The page count in the header counts only when it was written with the change counter beside it.
    const std::uint32_t pages = BigEndian(header + 28, 4);
    if (pages != 0 && BigEndian(header + 24, 4) == BigEndian(header + 92, 4) &&
        size < static_cast<std::uintmax_t>(pages) * pageSize)
        return EHeader::Damaged;
    const std::uint32_t applicationId = BigEndian(header + 68, 4);
    if (applicationId != 0 && applicationId != static_cast<std::uint32_t>(SqlitePreferenceStore::kApplicationId))
        return EHeader::AnotherProgram;
    return EHeader::Sqlite;
}

struct Column {
    std::string name, type;
    int notNull, primaryKey;
    bool operator==(const Column&) const = default;
};

std::vector<Column> ColumnsOf(SQLite::Database& database, const std::string& table)
{
    SQLite::Statement info(database, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
    info.bind(1, table);
    std::vector<Column> columns;
    while (info.executeStep())
        columns.push_back({info.getColumn(0).getString(), info.getColumn(1).getString(), info.getColumn(2).getInt(),
                           info.getColumn(3).getInt()});
    return columns;
}

// Exactly the game's tables and nothing else (no index, view or trigger, no other column), or no table at all.
bool HasTheGamesLayout(SQLite::Database& database)
{
    const std::vector<Column> preferences = {
        {"key", "TEXT", 1, 1}, {"kind", "INTEGER", 1, 0}, {"value", "", 0, 0}};
    const std::vector<Column> records = {{"name", "TEXT", 1, 1}, {"value", "INTEGER", 1, 0}};
    SQLite::Statement objects(database, "SELECT type, name FROM sqlite_master");
    bool hasPreferences = false;
    bool any = false;
    while (objects.executeStep()) {
        any = true;
        const std::string type = objects.getColumn(0).getString();
        const std::string name = objects.getColumn(1).getString();
        if (type != "table")
            return false;
        if (name == "preferences" && ColumnsOf(database, name) == preferences)
            hasPreferences = true;
        else if (name != "records" || ColumnsOf(database, name) != records)
            return false;
    }
    return !any || hasPreferences;
}

// Reading a database in WAL mode makes an empty log beside it when there is none; a file that is refused is left
// as it was found, so the empty log goes again once the connection has closed (the guard outlives it).
class StrayLogGuard {
public:
    explicit StrayLogGuard(const std::filesystem::path& database)
        : log(database.string() + "-wal"), existed(std::filesystem::exists(log, ignored))
    {
    }
    ~StrayLogGuard()
    {
        if (!kept && !existed && std::filesystem::exists(log, ignored) && std::filesystem::file_size(log, ignored) == 0)
            std::filesystem::remove(log, ignored);
    }
    StrayLogGuard(const StrayLogGuard&) = delete;
    StrayLogGuard& operator=(const StrayLogGuard&) = delete;

    void Keep() { kept = true; }

private:
    std::error_code ignored;
    std::filesystem::path log;
    bool existed;
    bool kept = false;
};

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
            return Failed(path, NotWritable(path), EOpenFailure::NotWritable);
        return Failed(path, fmt::format("{}. Check the file and the folder that holds it.", std::strerror(lockError)),
                      EOpenFailure::Other);
    }

    switch (ReadHeader(path)) {
    case EHeader::NotADatabase:
        return Failed(path, "it is not a database. It was left untouched; move it away or choose another save file.",
                      EOpenFailure::NotADatabase);
    case EHeader::Damaged: return Failed(path, kDamaged, EOpenFailure::Damaged);
    case EHeader::AnotherProgram: return Failed(path, kAnotherProgram, EOpenFailure::Other);
    case EHeader::Fresh:
    case EHeader::Sqlite: break;
    }

    StrayLogGuard strayLog(path);
    try {
        SQLite::Database database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 0, kVfs);
        // Closing the last connection would otherwise copy a stranger's log into their file.
        sqlite3_db_config(database.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_handler(database.getHandle(), &OnBusy, nullptr);
        if (sqlite3_db_readonly(database.getHandle(), "main") == 1)
            return Failed(path, NotWritable(path), EOpenFailure::NotWritable);
        // The first statements that read the file, before anything is written: the mark (which the log may
        // hold), then the layout.
        const int applicationId = database.execAndGet("PRAGMA application_id").getInt();
        const bool ours = applicationId == kApplicationId;
        if (!ours && applicationId != 0)
            return Failed(path, kAnotherProgram, EOpenFailure::Other);
        if (!HasTheGamesLayout(database))
            return ours ? Failed(path, kDamaged, EOpenFailure::Damaged)
                        : Failed(path, kAnotherProgram, EOpenFailure::Other);
        if (const std::string check = database.execAndGet("PRAGMA quick_check(1)").getString(); check != "ok")
            return Failed(path, kDamaged, EOpenFailure::Damaged);
        const std::string mode = database.execAndGet("PRAGMA journal_mode = WAL").getString();
        if (mode != "wal")
            return Failed(path,
                          fmt::format("its journal cannot be switched to WAL (it stays \"{}\"). Move the save to a "
                                      "local disk.",
                                      mode),
                          EOpenFailure::Other);
        // Commits never wait for the disk: a killed process loses nothing the kernel holds, and the flushing is
        // the checkpointer's, whose connection syncs the log before it copies it into the database and the
        // database after (synchronous NORMAL), so a power cut costs at most the commits since the last checkpoint
        // and never the file's consistency. Otherwise the first commit after every restart of the log would sync
        // the log, and the folder once, on the game's thread: milliseconds each.
        database.exec("PRAGMA synchronous = OFF");
        // Takes the write lock now, so that a program writing the file is reported here and not at the first
        // save.
        database.exec("BEGIN IMMEDIATE");
        database.exec(kCreatePreferences);
        database.exec(kCreateRecords);
        if (!ours)
            database.exec(fmt::format("PRAGMA application_id = {}", kApplicationId));
        database.exec("COMMIT");
        strayLog.Keep();
        sqlite3_db_config(database.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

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
      begin(database, "BEGIN IMMEDIATE"),
      commit(database, "COMMIT"),
      upsert(database, "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"),
      deleteKey(database, "DELETE FROM preferences WHERE key = ?1"),
      deleteAll(database, "DELETE FROM preferences"),
      upsertRecord(database, "INSERT INTO records (name, value) VALUES (?1, ?2) "
                             "ON CONFLICT (name) DO UPDATE SET value = excluded.value"),
      checkpointer(database.getHandle(), std::move(checkpointerConnection), WalCheckpointer::Settings{})
{
    ReadAll();
}

// Changes not yet committed are dropped, as a kill would drop them: the file keeps the last frame's end.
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
// Enough for the changes of any frame of play without allocating; more only grows the list.
constexpr std::size_t kChangesReserved = 1024;

// A statement that failed half-way is reset, so that the next commit can run it again.
template <std::size_t N>
class ResetAll {
public:
    explicit ResetAll(std::array<SQLite::Statement*, N> statements) : statements(statements) {}
    ~ResetAll()
    {
        for (SQLite::Statement* statement : statements)
            statement->tryReset();
    }
    ResetAll(const ResetAll&) = delete;
    ResetAll& operator=(const ResetAll&) = delete;

private:
    std::array<SQLite::Statement*, N> statements;
};

void Run(SQLite::Statement& statement)
{
    statement.exec();
    statement.reset();
}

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
        records.insert_or_assign(allRecords.getColumn(0).getString(),
                                 StoredRecord{allRecords.getColumn(1).getInt64(), false});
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
    changed.reserve(kChangesReserved);
    changedRecords.reserve(16);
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

namespace {

// A value that no entry of its kind can hold, which only an edited or damaged save has: an int beyond 32 bits,
// a float that is not finite or beyond a float's range. Empty when the value is fine.
std::string OutOfRange(const SqlitePreferenceStore::EntryView& entry, int kind)
{
    if (kind == 0 && (entry.integer < std::numeric_limits<int>::min() || entry.integer > std::numeric_limits<int>::max()))
        return fmt::format("{}, which is beyond the range of an int", entry.integer);
    if (kind == 1 && !(std::isfinite(entry.real) && std::fabs(entry.real) <= std::numeric_limits<float>::max()))
        return fmt::format("{}, which is not a finite float", entry.real);
    return {};
}

} // namespace

template <class T>
const SqlitePreferenceStore::Entry* SqlitePreferenceStore::Find(std::string_view key, EKind kind,
                                                                const T& defaultValue) const
{
    const auto found = entries.find(key);
    if (found == entries.end() || !found->second.held)
        return nullptr;
    const Entry& entry = found->second;
    std::string held;
    if (!HoldsKind(entry, kind))
        held = fmt::format("{} where {} is expected", entry.kind != kind ? KindName(entry.kind) : ValueTypeName(entry.valueType),
                           KindName(kind));
    else
        held = OutOfRange({entry.integer, entry.real}, kind);
    if (held.empty())
        return &entry;
    Log::Error(fmt::format("[SqlitePreferenceStore] The entry \"{}\" in the save file \"{}\" holds {}; it reads as {}",
                           key, path.string(), held, Quoted(defaultValue)));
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

bool SqlitePreferenceStore::Holds(std::string_view key, IPreferenceStore::EKind kind) const
{
    const auto ownKind = static_cast<EKind>(static_cast<int>(kind));
    const Entry* entry = Held(key, ownKind);
    return entry && OutOfRange({entry->integer, entry->real}, ownKind).empty();
}

SqlitePreferenceStore::Entries::value_type& SqlitePreferenceStore::EntryFor(std::string_view key)
{
    if (const auto found = entries.find(key); found != entries.end())
        return *found;
    if (!spareEntries.empty()) {
        Entries::node_type node = std::move(spareEntries.back());
        spareEntries.pop_back();
        node.key().assign(key);
        node.mapped().text.clear();
        node.mapped().dirty = false;
        return *entries.insert(std::move(node)).position;
    }
    return *entries.emplace(std::string(key), Entry{}).first;
}

SqlitePreferenceStore::Entry& SqlitePreferenceStore::Write(std::string_view key, EKind kind)
{
    auto& written = EntryFor(key);
    Entry& entry = written.second;
    entry.held = true;
    entry.kind = kind;
    entry.valueType = kValueTypes[kind];
    MarkChanged(written);
    return entry;
}

void SqlitePreferenceStore::MarkChanged(Entries::value_type& entry)
{
    if (entry.second.dirty)
        return;
    entry.second.dirty = true;
    changed.push_back(&entry);
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value)
{
    if (const Entry* held = Held(key, KindInt); held && held->integer == value)
        return;
    Entry& entry = Write(key, KindInt);
    entry.integer = value;
    entry.text.clear();
}

void SqlitePreferenceStore::SetFloat(std::string_view key, float value)
{
    // A float survives the trip through a double exactly.
    const double real = value;
    if (const Entry* held = Held(key, KindFloat); held && held->real == real)
        return;
    Entry& entry = Write(key, KindFloat);
    entry.real = real;
    entry.text.clear();
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value)
{
    if (const Entry* held = Held(key, KindText); held && held->text == value)
        return;
    Entry& entry = Write(key, KindText);
    entry.text.assign(value);
}

void SqlitePreferenceStore::DeleteKey(std::string_view key)
{
    const auto found = entries.find(key);
    if (found == entries.end() || !found->second.held)
        return;
    found->second.held = false;
    MarkChanged(*found);
}

void SqlitePreferenceStore::DeleteAll()
{
    for (auto& [key, entry] : entries)
        entry.held = entry.dirty = false;
    changed.clear();
    deleteAllPending = true;
}

void SqlitePreferenceStore::WriteChanges()
{
    ResetAll<6> reset({&begin, &commit, &upsert, &deleteKey, &deleteAll, &upsertRecord});
    Run(begin);
    if (deleteAllPending)
        Run(deleteAll);
    for (Entries::value_type* changedEntry : changed) {
        const Entry& entry = changedEntry->second;
        if (!entry.held) {
            deleteKey.bindNoCopy(1, changedEntry->first);
            Run(deleteKey);
            continue;
        }
        upsert.bindNoCopy(1, changedEntry->first);
        upsert.bind(2, entry.kind);
        if (entry.kind == KindInt)
            upsert.bind(3, entry.integer);
        else if (entry.kind == KindFloat)
            upsert.bind(3, entry.real);
        else
            upsert.bindNoCopy(3, entry.text);
        Run(upsert);
    }
    for (Records::value_type* record : changedRecords) {
        upsertRecord.bindNoCopy(1, record->first);
        upsertRecord.bind(2, record->second.value);
        Run(upsertRecord);
    }
    Run(commit);
}

bool SqlitePreferenceStore::FileReplaced() const { return !lock.Names(path); }

void SqlitePreferenceStore::StopSaving(std::string reason)
{
    saveFailure = std::move(reason);
    Log::Error(fmt::format("[SqlitePreferenceStore] The world is no longer being saved: the save file \"{}\" could "
                           "not be written ({}). It keeps the world as the last good save left it; play goes on "
                           "without saving. Free space or check the disk, then start the game again.",
                           path.string(), saveFailure));
}

SqlitePreferenceStore::CommitResult SqlitePreferenceStore::Commit()
{
    if (changed.empty() && changedRecords.empty() && !deleteAllPending)
        return {};
    const auto clear = [this] {
        for (Entries::value_type* entry : changed)
            entry->second.dirty = false;
        changed.clear();
        for (Records::value_type* record : changedRecords)
            record->second.dirty = false;
        changedRecords.clear();
        deleteAllPending = false;
    };
    if (!saveFailure.empty()) {
        clear();
        return {false, true};
    }
    if (FileReplaced()) {
        StopSaving("the file was removed or replaced by another");
        clear();
        return {false, true};
    }
    try {
        WriteChanges();
    } catch (const SQLite::Exception& error) {
        // A failed COMMIT may leave the transaction open; rolling back keeps the file at the last commit.
        if (sqlite3_get_autocommit(database.getHandle()) == 0)
            sqlite3_exec(database.getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
        StopSaving(error.what());
        clear();
        return {false, true};
    }
    clear();
    ++commits;
    ReportCheckpointFailure();
    if (killAfterCommit != 0 && commits == killAfterCommit)
        ::kill(::getpid(), SIGKILL);
    return {true, false};
}

std::vector<std::string> SqlitePreferenceStore::Keys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, entry] : entries)
        if (entry.held)
            keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::optional<std::int64_t> SqlitePreferenceStore::Record(std::string_view name) const
{
    const auto found = records.find(name);
    return found == records.end() ? std::nullopt : std::optional<std::int64_t>(found->second.value);
}

void SqlitePreferenceStore::SetRecord(std::string_view name, std::int64_t value)
{
    auto found = records.find(name);
    if (found != records.end() && found->second.value == value)
        return;
    if (found == records.end())
        found = records.emplace(std::string(name), StoredRecord{value, false}).first;
    found->second.value = value;
    if (!found->second.dirty) {
        found->second.dirty = true;
        changedRecords.push_back(&*found);
    }
}

} // namespace Engine
