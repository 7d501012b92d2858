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

// Each write is timed alone: the game saves one change at a time, so the slowest single write (a WAL
// checkpoint) is what a frame can feel, not the average.
template <class Write>
void TimeEachWrite(benchmark::State& state, Write&& write)
{
    std::vector<double> micros(kWrites);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = Bench::Allocations();
        for (int i = 0; i < kWrites; ++i) {
            const auto start = std::chrono::steady_clock::now();
            write(i);
            micros[i] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
        allocations = Bench::Allocations() - before;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[kWrites / 2];
    state.counters["p99_us"] = micros[kWrites * 99 / 100];
    state.counters["p99.9_us"] = micros[kWrites * 999 / 1000];
    state.counters["max_us"] = micros.back();
    state.counters["over_1ms"] =
        static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 1000.0));
    state.counters["allocs/write"] = static_cast<double>(allocations) / kWrites;
}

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
        // A realistic key set: a few dozen slots and dumps written over and over.
        std::vector<std::string> keys;
        for (int i = 0; i < 64; ++i)
            keys.push_back("Graveyard/Slot" + std::to_string(i));
        TimeEachWrite(state, [&](int i) { store.SetInt(keys[i % keys.size()], i); });
    }
    fs::remove_all(folder);
}
BENCHMARK(SqlitePreferenceStoreSetInt)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same upsert straight on SQLite's C interface, same pragmas and table: the floor for the store.
void BareSqliteUpsert(benchmark::State& state)
{
    const fs::path folder = FreshFolder("bare");
    sqlite3* db = nullptr;
    sqlite3_open((folder / "save.db").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                 "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                 "WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO preferences (key, kind, value) VALUES (?1, 0, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                       -1, &upsert, nullptr);
    std::vector<std::string> keys;
    for (int i = 0; i < 64; ++i)
        keys.push_back("Graveyard/Slot" + std::to_string(i));
    TimeEachWrite(state, [&](int i) {
        const std::string& key = keys[i % keys.size()];
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, i);
        if (sqlite3_step(upsert) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(upsert);
    });
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    fs::remove_all(folder);
}
BENCHMARK(BareSqliteUpsert)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
