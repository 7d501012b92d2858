#include "engine/prefs/SqlitePreferenceStore.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWrites = 20000;

fs::path FreshFolder(const char* name)
{
    fs::path folder = fs::temp_directory_path() / (std::string("gravekeeper-bench-") + name + "-" +
                                                   std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void Report(benchmark::State& state, const std::string& prefix, std::vector<double>& micros)
{
    std::sort(micros.begin(), micros.end());
    const std::size_t n = micros.size();
    state.counters[prefix + "median_us"] = micros[n / 2];
    state.counters[prefix + "p99_us"] = micros[n * 99 / 100];
    state.counters[prefix + "p99.9_us"] = micros[n * 999 / 1000];
    state.counters[prefix + "max_us"] = micros.back();
    state.counters[prefix + "over_1ms"] =
        static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 1000.0));
}

template <class Write>
double TimeOne(Write& write, int i)
{
    const auto start = std::chrono::steady_clock::now();
    write(i);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Each write is timed alone: the game saves one change at a time, so the slowest single write (a WAL
// checkpoint) is what a frame can feel, not the average.
template <class Write>
void TimeEachWrite(benchmark::State& state, Write&& write)
{
    std::vector<double> micros(kWrites);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = Bench::Allocations();
        for (int i = 0; i < kWrites; ++i)
            micros[i] = TimeOne(write, i);
        allocations = Bench::Allocations() - before;
    }
    Report(state, "", micros);
    state.counters["allocs/write"] = static_cast<double>(allocations) / kWrites;
}

// A realistic key set: a few dozen slots and dumps written over and over.
std::vector<std::string> SlotKeys()
{
    std::vector<std::string> keys;
    for (int i = 0; i < 64; ++i)
        keys.push_back("Graveyard/Slot" + std::to_string(i));
    return keys;
}

// The same upsert straight on SQLite's C interface, same table: SQLite as the store used it before
// checkpoints left the saving thread (one connection holding the file with locking EXCLUSIVE, WAL,
// synchronous NORMAL, automatic checkpoints). The floor for the store.
class BareUpsert {
public:
    // Without checkpoints the log only grows: no store can do that, but it shows what the machine alone
    // adds to the slowest writes.
    enum ECheckpoints { Automatic, Never };

    explicit BareUpsert(const fs::path& file, ECheckpoints checkpoints = Automatic)
    {
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                     "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                     "WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        if (checkpoints == Never)
            sqlite3_wal_autocheckpoint(db, 0);
        sqlite3_prepare_v2(db,
                           "INSERT INTO preferences (key, kind, value) VALUES (?1, 0, ?2) "
                           "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                           -1, &upsert, nullptr);
    }
    ~BareUpsert()
    {
        sqlite3_finalize(upsert);
        sqlite3_close(db);
    }
    BareUpsert(const BareUpsert&) = delete;
    BareUpsert& operator=(const BareUpsert&) = delete;

    void Exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    void Write(const std::string& key, int value)
    {
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, value);
        if (sqlite3_step(upsert) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(upsert);
    }

private:
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
};

// The store as the game used it before frames were committed whole: every write its own commit.
void SqlitePreferenceStoreSetInt(benchmark::State& state)
{
    const fs::path folder = FreshFolder("store");
    {
        auto opened = Engine::SqlitePreferenceStore::Open(folder / "save.db");
        if (!opened) {
            state.SkipWithError(opened.error.c_str());
            return;
        }
        Engine::SqlitePreferenceStore& store = *opened.store;
        const std::vector<std::string> keys = SlotKeys();
        TimeEachWrite(state, [&](int i) {
            store.SetInt(keys[i % keys.size()], i);
            store.Commit();
        });
    }
    fs::remove_all(folder);
}
BENCHMARK(SqlitePreferenceStoreSetInt)->Iterations(1)->Unit(benchmark::kMillisecond);

// The changes of one game action, as a drop makes them: eight slot entries go, a contents record and the list
// record are written.
constexpr int kChangesPerFrame = 10;

void WriteFrame(Engine::SqlitePreferenceStore& store, const std::vector<std::string>& keys, int frame, bool commitEach)
{
    for (int change = 0; change < kChangesPerFrame; ++change) {
        const std::string& key = keys[(frame * kChangesPerFrame + change) % keys.size()];
        if (change < 8 && frame % 2 == 1)
            store.DeleteKey(key);
        else if (change < 8)
            store.SetString(key, "Corpse");
        else
            store.SetString(key, frame % 2 == 0 ? "0@(1.50000000, 0.00000000, -4.25000000)" : "Corpse,Corpse,Corpse");
        if (commitEach)
            store.Commit();
    }
    if (!commitEach)
        store.Commit();
}

// A frame's changes committed together, as the game commits them, against the same changes each committed on its
// own, frame by frame in turns into two files, so that both meet the same machine at the same moment. Each frame
// is timed whole (its writes and its commits): that is what the game's thread spends on saving in that frame.
void SqlitePreferenceStoreCommitPerFrameAgainstPerWrite(benchmark::State& state)
{
    const fs::path folder = FreshFolder("frames");
    {
        auto framed = Engine::SqlitePreferenceStore::Open(folder / "frame.db");
        auto each = Engine::SqlitePreferenceStore::Open(folder / "write.db");
        if (!framed || !each) {
            state.SkipWithError((framed.error + each.error).c_str());
            return;
        }
        // The control: the same number of upserts in one bare transaction per frame, never checkpointed, for what
        // the machine alone adds to the slowest frames.
        BareUpsert control(folder / "control.db", BareUpsert::Never);
        const std::vector<std::string> keys = SlotKeys();
        std::vector<double> frameMicros(kWrites);
        std::vector<double> writeMicros(kWrites);
        std::vector<double> controlMicros(kWrites);
        std::uint64_t allocations = 0;
        for (auto _ : state) {
            for (int frame = 0; frame < kWrites; ++frame) {
                const std::uint64_t before = Bench::Allocations();
                auto start = std::chrono::steady_clock::now();
                WriteFrame(*framed.store, keys, frame, false);
                auto end = std::chrono::steady_clock::now();
                if (frame >= 64) // once every key has an entry of its own
                    allocations += Bench::Allocations() - before;
                frameMicros[frame] = std::chrono::duration<double, std::micro>(end - start).count();
                start = std::chrono::steady_clock::now();
                WriteFrame(*each.store, keys, frame, true);
                end = std::chrono::steady_clock::now();
                writeMicros[frame] = std::chrono::duration<double, std::micro>(end - start).count();
                start = std::chrono::steady_clock::now();
                control.Exec("BEGIN");
                for (int change = 0; change < kChangesPerFrame; ++change)
                    control.Write(keys[(frame * kChangesPerFrame + change) % keys.size()], frame);
                control.Exec("COMMIT");
                end = std::chrono::steady_clock::now();
                controlMicros[frame] = std::chrono::duration<double, std::micro>(end - start).count();
            }
        }
        Report(state, "frame_", frameMicros);
        Report(state, "perwrite_", writeMicros);
        Report(state, "nocheckpoint_", controlMicros);
        state.counters["median_ratio"] = state.counters["perwrite_median_us"] / state.counters["frame_median_us"];
        state.counters["allocs/frame"] = static_cast<double>(allocations) / (kWrites - 64);
        state.counters["commits"] = static_cast<double>(framed.store->Commits());
    }
    fs::remove_all(folder);
}
BENCHMARK(SqlitePreferenceStoreCommitPerFrameAgainstPerWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

// Opening a save and committing its first frame, as every start of the game does: the first commit starts the
// log afresh.
void SqlitePreferenceStoreOpenAndFirstCommit(benchmark::State& state)
{
    const fs::path folder = FreshFolder("first");
    const std::vector<std::string> keys = SlotKeys();
    std::vector<double> openMicros;
    std::vector<double> commitMicros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto opened = Engine::SqlitePreferenceStore::Open(folder / "save.db");
        const auto open = std::chrono::steady_clock::now();
        if (!opened) {
            state.SkipWithError(opened.error.c_str());
            return;
        }
        WriteFrame(*opened.store, keys, static_cast<int>(openMicros.size()), false);
        const auto committed = std::chrono::steady_clock::now();
        openMicros.push_back(std::chrono::duration<double, std::micro>(open - start).count());
        commitMicros.push_back(std::chrono::duration<double, std::micro>(committed - open).count());
    }
    Report(state, "open_", openMicros);
    Report(state, "first_commit_", commitMicros);
    fs::remove_all(folder);
}
BENCHMARK(SqlitePreferenceStoreOpenAndFirstCommit)->Iterations(200)->Unit(benchmark::kMillisecond);

void BareSqliteUpsert(benchmark::State& state)
{
    const fs::path folder = FreshFolder("bare");
    {
        BareUpsert bare(folder / "save.db");
        const std::vector<std::string> keys = SlotKeys();
        TimeEachWrite(state, [&](int i) { bare.Write(keys[i % keys.size()], i); });
    }
    fs::remove_all(folder);
}
BENCHMARK(BareSqliteUpsert)->Iterations(1)->Unit(benchmark::kMillisecond);

// The store committing every write and the bare upsert write by turns, each into a file of its own, so that both meet the same
// machine at the same moment and their ratio does not depend on what else was running. A third writer that
// never checkpoints takes turns too, as the control for the slowest writes.
void SqlitePreferenceStoreSetIntAgainstBareUpsert(benchmark::State& state)
{
    const fs::path folder = FreshFolder("versus");
    {
        auto opened = Engine::SqlitePreferenceStore::Open(folder / "save.db");
        if (!opened) {
            state.SkipWithError(opened.error.c_str());
            return;
        }
        Engine::SqlitePreferenceStore& store = *opened.store;
        BareUpsert bare(folder / "bare.db");
        BareUpsert control(folder / "control.db", BareUpsert::Never);
        const std::vector<std::string> keys = SlotKeys();
        auto storeWrite = [&](int i) {
            store.SetInt(keys[i % keys.size()], i);
            store.Commit();
        };
        auto bareWrite = [&](int i) { bare.Write(keys[i % keys.size()], i); };
        auto controlWrite = [&](int i) { control.Write(keys[i % keys.size()], i); };
        std::vector<double> storeMicros(kWrites);
        std::vector<double> bareMicros(kWrites);
        std::vector<double> controlMicros(kWrites);
        for (auto _ : state)
            for (int i = 0; i < kWrites; ++i) {
                storeMicros[i] = TimeOne(storeWrite, i);
                bareMicros[i] = TimeOne(bareWrite, i);
                controlMicros[i] = TimeOne(controlWrite, i);
            }
        double storeTotal = 0;
        double bareTotal = 0;
        for (int i = 0; i < kWrites; ++i) {
            storeTotal += storeMicros[i];
            bareTotal += bareMicros[i];
        }
        Report(state, "store_", storeMicros);
        Report(state, "bare_", bareMicros);
        Report(state, "nocheckpoint_", controlMicros);
        state.counters["median_ratio"] = state.counters["store_median_us"] / state.counters["bare_median_us"];
        state.counters["mean_ratio"] = storeTotal / bareTotal;
    }
    fs::remove_all(folder);
}
BENCHMARK(SqlitePreferenceStoreSetIntAgainstBareUpsert)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
