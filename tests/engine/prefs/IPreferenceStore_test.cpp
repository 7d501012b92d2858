/*
 * Runs one set of checks against a memory store and an SQLite store, so that either can stand in
 * for the other. Each case supplies a factory, which SetUp calls with the fixture's own temporary
 * folder; the tests then use the store through its interfaces. None of them commits, so what they
 * read back is what a store answers for writes still pending.
 */
#include "engine/prefs/IPreferenceStore.h"
#include "engine/prefs/IRecordStore.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using Engine::IPreferenceStore;
using TestSupport::TempFolder;

namespace {

// The contract, run against both stores.
struct StoreCase {
    const char* name;
    // Takes the folder so that a store with a file can put it there; the memory store ignores it.
    std::function<std::unique_ptr<IPreferenceStore>(const TempFolder&)> make;
};

class PreferenceStoreContract : public testing::TestWithParam<StoreCase> {
protected:
    void SetUp() override { store = GetParam().make(folder); }
    TempFolder folder;
    // Declared after the folder, so it is destroyed first and has let go of its file by the time
    // the folder goes.
    std::unique_ptr<IPreferenceStore> store;
};

} // namespace

TEST_P(PreferenceStoreContract, RoundTripsEachKindExactly)
{
    // The length is given because a string built from the literal alone would end at the NUL, as
    // "a".
    const std::string textWithNul("a\0b", 3);
    store->SetInt("int", INT_MIN);
    store->SetFloat("float", 1.17549435e-38f);
    store->SetString("text", "Corpse \xE2\x98\xA0");
    store->SetString("nul", textWithNul);
    store->SetString("empty", "");

    EXPECT_EQ(store->GetInt("int"), INT_MIN);
    EXPECT_EQ(store->GetFloat("float"), 1.17549435e-38f);
    EXPECT_EQ(store->GetString("text"), "Corpse \xE2\x98\xA0");
    EXPECT_EQ(store->GetString("nul"), textWithNul);
    EXPECT_TRUE(store->HasKey("empty"));
    // An empty text is a value, so the default must not replace it.
    EXPECT_EQ(store->GetString("empty", "default"), "");
}

TEST_P(PreferenceStoreContract, MissingKeyAndKeyOfAnotherKindReadAsTheDefault)
{
    Engine::ScopedLogCapture log; // the file-backed store also reports each read of another kind
    store->SetInt("int", 7);
    store->SetFloat("float", 2.5f);
    store->SetString("text", "x");

    for (const char* key : {"missing", "int", "float", "text"}) {
        SCOPED_TRACE(key);
        const std::string k = key;
        // A key is not read as its own kind here. "missing" matches none of the three names, so it
        // goes through all the reads.
        if (k != "int") {
            EXPECT_EQ(store->GetInt(key), 0);
            EXPECT_EQ(store->GetInt(key, -3), -3);
        }
        if (k != "float") {
            EXPECT_EQ(store->GetFloat(key), 0.0f);
            EXPECT_EQ(store->GetFloat(key, 9.5f), 9.5f);
        }
        if (k != "text") {
            EXPECT_EQ(store->GetString(key), "");
            EXPECT_EQ(store->GetString(key, "none"), "none");
        }
    }
    EXPECT_FALSE(store->HasKey("missing"));
}

TEST_P(PreferenceStoreContract, WritingAnotherKindReplacesTheEntry)
{
    Engine::ScopedLogCapture log;
    store->SetString("slot", "Corpse");
    store->SetInt("slot", 3);
    EXPECT_EQ(store->GetInt("slot"), 3);
    EXPECT_EQ(store->GetString("slot", "gone"), "gone");
}

TEST_P(PreferenceStoreContract, DeleteKeyRemovesOnlyThatKeyAndDeleteAllEverything)
{
    store->SetInt("a", 1);
    // This key begins with the name of the deleted one, so a delete that matched by prefix would
    // take it too.
    store->SetString("a_DataType", "System.Int32");
    store->DeleteKey("a");
    // Deleting a key that does not exist must do nothing.
    store->DeleteKey("never written");
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", 5), 5);
    EXPECT_EQ(store->GetString("a_DataType"), "System.Int32");

    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("a_DataType"));
}

// Records are a namespace of their own: an entry of the same name, or wiping the entries, leaves them alone.
TEST_P(PreferenceStoreContract, RecordsRoundTripApartFromTheEntries)
{
    // A store without records makes this cast throw std::bad_cast, which fails the test.
    auto& records = dynamic_cast<Engine::IRecordStore&>(*store);
    EXPECT_EQ(records.Record("best"), std::nullopt);
    records.SetRecord("best", INT64_MAX);
    records.SetRecord("least", INT64_MIN);
    // The last write wins even when it is smaller: a record is not kept as a maximum.
    records.SetRecord("best", 41);
    store->SetInt("best", 7);

    EXPECT_EQ(records.Record("best"), 41);
    EXPECT_EQ(records.Record("least"), INT64_MIN);
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("best"));
    EXPECT_EQ(records.Record("best"), 41);
    // A record never written is distinct from one that holds 0.
    EXPECT_EQ(records.Record("zero"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PreferenceStoreContract,
    testing::Values(StoreCase{"Memory", [](const TempFolder&) -> std::unique_ptr<IPreferenceStore> {
                                  return std::make_unique<Engine::MemoryPreferenceStore>();
                              }},
                    StoreCase{"Sqlite", [](const TempFolder& folder) -> std::unique_ptr<IPreferenceStore> {
                                  auto result = Engine::SqlitePreferenceStore::Open(folder.File());
                                  EXPECT_TRUE(result) << result.error;
                                  // The move is needed: a member of a local is not moved
                                  // implicitly on return, and a unique_ptr cannot be copied.
                                  return std::move(result.store);
                              }}),
    [](const testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

