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
        TimeEachWrite(state, [&](int i) { store.SetInt(keys[i % keys.size()], i); });
    }
    fs::remove_all(folder);
}
BENCHMARK(SqlitePreferenceStoreSetInt)->Iterations(1)->Unit(benchmark::kMillisecond);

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

// The store and the bare upsert write by turns, each into a file of its own, so that both meet the same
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
        auto storeWrite = [&](int i) { store.SetInt(keys[i % keys.size()], i); };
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
