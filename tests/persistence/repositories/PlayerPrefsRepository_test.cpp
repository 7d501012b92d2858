/*
 * Tests a repository that saves a typed record in a preference store as two entries: the value
 * under the key, and the type's full name under the key plus "_DataType". Reading goes by the type
 * entry, which picks how the value is fetched and must name int, float, text or bool. Has and
 * Remove deal with the value entry only, which is why a removed record can still be read as a
 * default. The store behind the tests exposes its entries, so they can compare exactly what a
 * write leaves.
 */
#include "persistence/repositories/PlayerPrefsRepository.h"

#include "engine/core/Errors.h"
#include "support/FakePreferenceStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

using Persistence::DataAccessObjects::RepositoryDAO;
using Persistence::DataAccessObjects::TypeDescriptor;
using Persistence::Repositories::PlayerPrefsRepository;
using Entries = std::map<std::string, Testing::FakePreferenceStore::Entry>;

namespace RepositorySamples {
enum class ETool { Shovel = 0, Lantern = 1 };
} // namespace RepositorySamples

// Gives the repository a kind that has a type name to save but is not one of the four it can store
// a value for.
template <>
struct Engine::EnumTraits<RepositorySamples::ETool> {
    static constexpr std::string_view FullName = "RepositorySamples.ETool";
    static constexpr std::array<std::pair<RepositorySamples::ETool, std::string_view>, 2> Values{
        {{RepositorySamples::ETool::Shovel, "Shovel"}, {RepositorySamples::ETool::Lantern, "Lantern"}}};
};

namespace {

// Pairs the descriptor of T with the data as given, without checking that they agree, so a test
// can also build an int record that holds no data.
template <class T>
RepositoryDAO Record(Engine::Value data)
{
    return {&TypeDescriptor::Of<T>(), std::move(data)};
}

class PlayerPrefsRepositoryTest : public testing::Test {
protected:
    // Must be declared before the repository that is built on it.
    Testing::FakePreferenceStore store;
    PlayerPrefsRepository repository{store};
};

// An exception that is not an E passes through and fails the test. If nothing is thrown, the
// marker text makes the comparison fail instead.
template <class E>
std::string MessageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

} // namespace

// The layout is the save format: exact entries for every readable kind, and the same record read back.
TEST_F(PlayerPrefsRepositoryTest, EachKindWritesItsEntriesAndReadsBackExactly)
{
    struct Case {
        const char* name;
        RepositoryDAO record;
        // The complete expected content of the store, so a stray extra entry fails the case too.
        Entries entries;
    };
    const Case cases[] = {
        {"int", Record<std::int32_t>(std::int32_t{-7}), {{"k", -7}, {"k_DataType", "System.Int32"}}},
        {"float", Record<float>(1.25f), {{"k", 1.25f}, {"k_DataType", "System.Single"}}},
        {"text", Record<std::string>("Corpse"), {{"k", "Corpse"}, {"k_DataType", "System.String"}}},
        {"empty text", Record<std::string>(""), {{"k", ""}, {"k_DataType", "System.String"}}},
        {"true", Record<bool>(true), {{"k", 1}, {"k_DataType", "System.Boolean"}}},
        {"false", Record<bool>(false), {{"k", 0}, {"k_DataType", "System.Boolean"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one key. Without this, the "false" case could pass on the
        // "System.Boolean" entry left by "true" even if its own write had skipped it.
        store.DeleteAll();
        repository.AddOrUpdate("k", c.record);
        EXPECT_EQ(store.entries, c.entries);

        RepositoryDAO read = repository.Get("k");
        EXPECT_EQ(read.DataType, c.record.DataType);
        EXPECT_EQ(read.Data, c.record.Data);
        RepositoryDAO tried;
        EXPECT_TRUE(repository.TryGet("k", tried));
        EXPECT_EQ(tried.Data, c.record.Data);
    }
}

TEST_F(PlayerPrefsRepositoryTest, AddUpdateAndAddOrUpdateOverwriteAlike)
{
    repository.Add("k", Record<std::string>("Corpse"));
    repository.Add("k", Record<std::string>("again")); // no duplicate check: the store has no such notion
    // The kind changes from text to int, so both entries have to be replaced: a type entry left at
    // "System.String" would no longer describe the 3.
    repository.Update("k", Record<std::int32_t>(std::int32_t{3}));
    EXPECT_EQ(store.entries, (Entries{{"k", 3}, {"k_DataType", "System.Int32"}}));
    EXPECT_EQ(repository.Get("k").Data, Engine::Value(std::int32_t{3}));
}

TEST_F(PlayerPrefsRepositoryTest, BoolIsTrueOnlyForOne)
{
    // The entries are written straight to the store, because the repository saves a bool as 1 or 0
    // and could not produce 2 or -1. Both read as false: the test is for exactly 1, not for a
    // nonzero value.
    store.SetString("k_DataType", "System.Boolean");
    for (int stored : {1, 2, 0, -1}) {
        store.SetInt("k", stored);
        EXPECT_EQ(repository.Get("k").Data, Engine::Value(stored == 1)) << stored;
    }
}

// Another kind writes only the type entry, leaving an earlier value entry as it was, and cannot be read back.
TEST_F(PlayerPrefsRepositoryTest, EnumerationRecordWritesNoValueEntryAndFailsToReadBack)
{
    repository.AddOrUpdate("k", Record<RepositorySamples::ETool>(RepositorySamples::ETool::Lantern));
    EXPECT_EQ(store.entries, (Entries{{"k_DataType", "RepositorySamples.ETool"}}));

    // Now an int comes first, so the enumeration leaves the 5 in place under a type name that does
    // not fit it. Reading must fail and not hand back the old 5.
    repository.AddOrUpdate("k", Record<std::int32_t>(std::int32_t{5}));
    repository.AddOrUpdate("k", Record<RepositorySamples::ETool>(RepositorySamples::ETool::Shovel));
    EXPECT_EQ(store.entries, (Entries{{"k", 5}, {"k_DataType", "RepositorySamples.ETool"}}));

    // Kept to show that the failed reads below change nothing in the store.
    const Entries before = store.entries;
    const std::string message = "[PlayerPrefsRepository] INVALID DATA TYPE FOR KEY \"k\"";
    EXPECT_EQ(MessageOf<Engine::GameException>([&] { repository.Get("k"); }), message);
    RepositoryDAO tried;
    EXPECT_EQ(MessageOf<Engine::GameException>([&] { repository.TryGet("k", tried); }), message)
        << "an unreadable type entry is an error, not a miss";
    EXPECT_EQ(store.entries, before);
}

TEST_F(PlayerPrefsRepositoryTest, AbsentDataRewritesOnlyTheTypeEntry)
{
    repository.AddOrUpdate("k", Record<std::string>("Corpse"));
    // The type says int but there is no data to write, so "Corpse" stays in the value entry under
    // a type entry that now says "System.Int32".
    repository.AddOrUpdate("k", Record<std::int32_t>(Engine::Value()));
    EXPECT_EQ(store.entries, (Entries{{"k", "Corpse"}, {"k_DataType", "System.Int32"}}));
    // A text read as an int is not taken for the default: its reader would take the default for what was saved.
    EXPECT_EQ(MessageOf<Engine::GameException>([&] { repository.Get("k"); }),
              "[PlayerPrefsRepository] THE VALUE FOR KEY \"k\" CANNOT BE READ AS System.Int32");
}

TEST_F(PlayerPrefsRepositoryTest, TypeNamesOutsideTheFourCannotBeRead)
{
    for (const char* typeName : {"System.Object", "system.int32", "System.Int64", "", "RepositorySamples.ETool"}) {
        SCOPED_TRACE(typeName);
        // Names must match exactly: "system.int32" differs from a readable name only in case and
        // is refused. The value entry is a valid int each time, so the type name alone causes the
        // failure.
        store.entries = {{"slot 3", 1}, {"slot 3_DataType", typeName}};
        EXPECT_EQ(MessageOf<Engine::GameException>([&] { repository.Get("slot 3"); }),
                  "[PlayerPrefsRepository] INVALID DATA TYPE FOR KEY \"slot 3\"");
    }
}

TEST_F(PlayerPrefsRepositoryTest, MissingTypeEntryFailsGetAndMissesTryGet)
{
    store.SetInt("k", 4); // a value entry alone is not a record
    // The message names the type entry's key and not the one asked for, since that is the entry
    // found missing.
    EXPECT_EQ(MessageOf<Engine::GameException>([&] { repository.Get("k"); }),
              "[PlayerPrefsRepository] NO DATA BY KEY \"k_DataType\"");

    // Starts out holding an int 9, so the checks below show that a miss replaces the caller's
    // record with an untyped, empty one.
    RepositoryDAO tried = Record<std::int32_t>(std::int32_t{9});
    EXPECT_FALSE(repository.TryGet("k", tried));
    EXPECT_EQ(tried.DataType, &TypeDescriptor::Of<Engine::Value>());
    EXPECT_EQ(tried.DataType->FullName(), "System.Object");
    EXPECT_TRUE(tried.Data.IsEmpty());
    EXPECT_EQ(store.entries, (Entries{{"k", 4}}));
}

// Remove deletes the value entry only; the type entry left behind still answers TryGet with the kind's default.
TEST_F(PlayerPrefsRepositoryTest, RemoveLeavesTheTypeEntrySoTryGetYieldsTheDefault)
{
    struct Case {
        RepositoryDAO record;
        Engine::Value defaultValue;
    };
    // The saved values all differ from their defaults, such as 7 against 0 and true against false,
    // so a removed value that was still being read would be noticed.
    const Case cases[] = {
        {Record<std::int32_t>(std::int32_t{7}), Engine::Value(std::int32_t{0})},
        {Record<float>(2.5f), Engine::Value(0.0f)},
        {Record<std::string>("Corpse"), Engine::Value("")},
        {Record<bool>(true), Engine::Value(false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.DataType->FullName());
        store.DeleteAll();
        repository.AddOrUpdate("k", c.record);
        EXPECT_TRUE(repository.Has("k"));
        repository.Remove("k");
        EXPECT_FALSE(repository.Has("k"));
        EXPECT_EQ(store.entries, (Entries{{"k_DataType", c.record.DataType->FullName()}}));
        RepositoryDAO tried;
        EXPECT_TRUE(repository.TryGet("k", tried));
        EXPECT_EQ(tried.Data, c.defaultValue);
    }
    repository.Remove("never written"); // no error
}

TEST_F(PlayerPrefsRepositoryTest, HasAsksForTheValueEntry)
{
    // A type entry alone does not count, while a stored 0 does: Has asks whether the value entry
    // exists, not what it holds.
    store.SetString("k_DataType", "System.Int32");
    EXPECT_FALSE(repository.Has("k"));
    store.SetInt("k", 0);
    EXPECT_TRUE(repository.Has("k"));
}

TEST_F(PlayerPrefsRepositoryTest, KeysIsNotImplemented)
{
    // Listing keys is refused with an exception, so a caller cannot mistake the answer for an
    // empty repository.
    EXPECT_THROW((void)repository.Keys(), Engine::NotImplementedException);
}

TEST_F(PlayerPrefsRepositoryTest, RecordWithoutDataTypeIsRejectedBeforeTheStoreIsTouched)
{
    // The type is checked before anything is written. Otherwise a 1 could be left under "k"
    // without a type entry, which Get cannot read.
    EXPECT_EQ(MessageOf<Engine::GameException>([&] { repository.AddOrUpdate("k", {nullptr, std::int32_t{1}}); }),
              "[PlayerPrefsRepository] NO DATA TYPE FOR KEY \"k\"");
    EXPECT_TRUE(store.entries.empty());
}
