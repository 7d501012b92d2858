/*
 * Drives a component that saves one typed value under its key, mostly over a preferences
 * repository backed by an in-memory store, so the tests can compare the exact entries a write
 * leaves behind. A write goes from the serializer to the repository, which splits it into a value
 * entry under the key and a type entry under the key plus "_DataType"; a read uses the type entry
 * to decide how to fetch the value. The last test swaps in a dictionary repository, which keeps
 * whole records, to show conversion rules that the preference store would hide.
 */
#include "persistence/PersistentStateSerializer.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "persistence/repositories/DictionaryRepository.h"
#include "persistence/repositories/PlayerPrefsRepository.h"
#include "support/FakePreferenceStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

using Persistence::PersistentStateSerializer;
using Persistence::DataAccessObjects::RepositoryDAO;
using Persistence::DataAccessObjects::TypeDescriptor;
using Entries = std::map<std::string, Testing::FakePreferenceStore::Entry>;

namespace SerializerSamples {
enum class ELid { Closed = 0, Open = 1 };
} // namespace SerializerSamples

// FullName is what a write puts in the type entry, here "SerializerSamples.ELid". The
// specialisation has to stand before the first use of ELid with the serializer, because the traits
// must be known when those templates are instantiated.
template <>
struct Engine::EnumTraits<SerializerSamples::ELid> {
    static constexpr std::string_view FullName = "SerializerSamples.ELid";
    static constexpr std::array<std::pair<SerializerSamples::ELid, std::string_view>, 2> Values{
        {{SerializerSamples::ELid::Closed, "Closed"}, {SerializerSamples::ELid::Open, "Open"}}};
};

namespace {

// Returns the text of a thrown E, or of a type derived from it. Another kind of exception escapes
// and fails the test, and a call that throws nothing yields a marker that matches no expected
// message, so one comparison checks both the type and the text.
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

class PersistentStateSerializerTest : public testing::Test {
protected:
    PersistentStateSerializer& AddSerializer(std::string key)
    {
        auto& serializer = scene.CreateNode("Grave " + key).AddComponent<PersistentStateSerializer>();
        serializer.SetRepository(&repository);
        // The key is moved away here, so the node name above has to be built from it first.
        serializer.SetKey(std::move(key));
        return serializer;
    }

    Engine::Scene scene;
    // The repository below is built on this store and writes into it, so the store must be
    // declared first: members are constructed in order and destroyed in reverse.
    Testing::FakePreferenceStore store;
    Persistence::Repositories::PlayerPrefsRepository repository{store};
    Engine::ScopedLogCapture log;
};

} // namespace

TEST_F(PersistentStateSerializerTest, IntWrittenReadAndRemoved)
{
    auto& serializer = AddSerializer("dump 1");
    EXPECT_FALSE(serializer.StateSerialized());
    serializer.SetStateGeneric<std::int32_t>(7);
    EXPECT_TRUE(serializer.StateSerialized());
    EXPECT_EQ(serializer.GetStateGeneric<std::int32_t>(), 7);
    EXPECT_EQ(store.entries, (Entries{{"dump 1", 7}, {"dump 1_DataType", "System.Int32"}}));

    // StateSerialized follows the value entry alone, so it turns false here although "dump
    // 1_DataType" is still in the store.
    serializer.RemoveState();
    EXPECT_FALSE(serializer.StateSerialized());
    EXPECT_EQ(serializer.GetStateGeneric<std::int32_t>(), 0) << "the type entry stays: a read gives the default";
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PersistentStateSerializerTest, TypedWritesDeclareTheirType)
{
    auto& serializer = AddSerializer("k");
    auto typeEntry = [&] { return std::get<std::string>(store.entries.at("k_DataType")); };

    serializer.SetStateGeneric<std::string>("Corpse,Corpse");
    EXPECT_EQ(typeEntry(), "System.String");
    EXPECT_EQ(serializer.GetStateGeneric<std::string>(), "Corpse,Corpse");
    // The key stays the same while the kind changes, so these checks also show that the type entry
    // is replaced together with the value.
    serializer.SetStateGeneric<float>(0.5f);
    EXPECT_EQ(typeEntry(), "System.Single");
    EXPECT_EQ(serializer.GetStateGeneric<float>(), 0.5f);
    serializer.SetStateGeneric<bool>(true);
    EXPECT_EQ(typeEntry(), "System.Boolean");
    // The store holds ints, floats and texts but no bools: true is kept as the int 1, and only the
    // type entry turns it back into a bool.
    EXPECT_EQ(store.entries.at("k"), Testing::FakePreferenceStore::Entry(1));
    EXPECT_TRUE(serializer.GetStateGeneric<bool>());
    EXPECT_EQ(serializer.GetStateObject(), Engine::Value(true));
    RepositoryDAO raw = serializer.GetStateRaw();
    // Descriptors are compared by address, so the record must point at the very object that
    // Of<bool>() returns.
    EXPECT_EQ(raw.DataType, &TypeDescriptor::Of<bool>());
}

TEST_F(PersistentStateSerializerTest, EmptyKeyReadsLogAndReturnDefaultsWhileWritesPassItThrough)
{
    auto& serializer = AddSerializer("");
    serializer.SetStateGeneric<std::int32_t>(5);
    EXPECT_EQ(store.entries, (Entries{{"", 5}, {"_DataType", "System.Int32"}}));
    EXPECT_TRUE(log.Lines().empty()) << "writes never check the key";

    // A record sits under the empty key, so a default proves the repository was not asked.
    EXPECT_EQ(serializer.GetStateGeneric<std::int32_t>(), 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, Engine::ELogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text, "[PersistentStateSerializer] INVALID KEY");
    EXPECT_EQ(log.Lines()[0].context, Engine::DescribeContext(&serializer.GetNode()));

    EXPECT_EQ(serializer.GetStateGeneric<std::string>(), "");
    EXPECT_TRUE(serializer.GetStateObject().IsEmpty());
    RepositoryDAO raw = serializer.GetStateRaw();
    EXPECT_EQ(raw.DataType, &TypeDescriptor::Of<Engine::Value>());
    EXPECT_TRUE(raw.Data.IsEmpty());
    // Four reads have been made, as int, text, object and raw record, and each logged one line.
    EXPECT_EQ(log.Errors(), std::vector<std::string>(4, "[PersistentStateSerializer] INVALID KEY"));
}

TEST_F(PersistentStateSerializerTest, UntypedAndEnumerationRecordsCannotBeReadBackFromThePreferenceStore)
{
    auto& serializer = AddSerializer("k");
    const std::string message = "[PlayerPrefsRepository] INVALID DATA TYPE FOR KEY \"k\"";
    // The raw read fails with the same message as the converting ones, so the refusal comes from
    // the repository and not from a conversion in the serializer.
    auto expectUnreadable = [&] {
        EXPECT_EQ(MessageOf<Engine::GameException>([&] { serializer.GetStateRaw(); }), message);
        EXPECT_EQ(MessageOf<Engine::GameException>([&] { serializer.GetStateObject(); }), message);
        EXPECT_EQ(MessageOf<Engine::GameException>([&] { serializer.GetStateGeneric<std::int32_t>(); }), message);
    };

    // An untyped write declares "System.Object" and not the type of the int inside it. The 3 does
    // reach the store as an int, but the type entry no longer says how to read it.
    serializer.SetStateObject(std::int32_t{3});
    EXPECT_EQ(store.entries, (Entries{{"k", 3}, {"k_DataType", "System.Object"}}));
    expectUnreadable();

    // Clears the value entry of the object write, which would otherwise remain under "k" and look
    // as if the enumeration had written it.
    store.DeleteAll();
    serializer.SetStateGeneric<SerializerSamples::ELid>(SerializerSamples::ELid::Open);
    EXPECT_EQ(store.entries, (Entries{{"k_DataType", "SerializerSamples.ELid"}}));
    EXPECT_FALSE(serializer.StateSerialized()) << "no value entry was written";
    expectUnreadable();
}

TEST_F(PersistentStateSerializerTest, SerializersWithOneKeyShareOneRecord)
{
    auto& writer = AddSerializer("stacks");
    auto& reader = AddSerializer("elsewhere");
    writer.SetStateGeneric<std::string>("0@(1.00, 0.00, 2.00)");
    EXPECT_FALSE(reader.StateSerialized());
    // The key is used afresh on each call, so a serializer pointed at another key sees that record
    // at once.
    reader.SetKey("stacks");
    EXPECT_EQ(reader.GetStateGeneric<std::string>(), "0@(1.00, 0.00, 2.00)");
    reader.RemoveState();
    EXPECT_FALSE(writer.StateSerialized());
}

TEST_F(PersistentStateSerializerTest, MissingRepositoryIsAWiringFault)
{
    auto& serializer = AddSerializer("k");
    // Setting a null repository is accepted; the exception comes with the first use.
    serializer.SetRepository(nullptr);
    EXPECT_EQ(MessageOf<Engine::NullReferenceException>([&] { serializer.SetStateGeneric<std::int32_t>(1); }),
              "[PersistentStateSerializer] NO REPOSITORY INJECTED");
}

// Over an in-memory repository every kind survives, so the conversion rules of GetStateGeneric show directly.
TEST(PersistentStateSerializer, GenericReadsConvertStrictly)
{
    Engine::Scene scene;
    // The test keeps a share of the map, so it can look at the stored records without going
    // through the repository.
    auto records = std::make_shared<std::map<std::string, RepositoryDAO>>();
    Persistence::Repositories::DictionaryRepository<std::string, RepositoryDAO> memory(records);
    auto& serializer = scene.CreateNode("n").AddComponent<PersistentStateSerializer>();
    serializer.SetRepository(&memory);
    serializer.SetKey("k");

    serializer.SetStateGeneric<SerializerSamples::ELid>(SerializerSamples::ELid::Open);
    EXPECT_EQ(serializer.GetStateGeneric<SerializerSamples::ELid>(), SerializerSamples::ELid::Open);
    EXPECT_EQ(records->at("k").DataType, &TypeDescriptor::Of<SerializerSamples::ELid>());

    serializer.SetStateGeneric<std::string>("Corpse");
    // The message names the stored type first and the requested type second.
    EXPECT_EQ(MessageOf<Engine::InvalidCastException>([&] { serializer.GetStateGeneric<std::int32_t>(); }),
              "Specified cast is not valid: System.String to System.Int32");

    // A record typed as text but without data. Text may be absent and reads as empty, while an int
    // has no absent form. The int read reports the missing data and not the type mismatch, which
    // gave InvalidCastException above when data was present.
    serializer.SetStateRaw({&TypeDescriptor::Of<std::string>(), {}});
    EXPECT_EQ(serializer.GetStateGeneric<std::string>(), "") << "absent text is allowed";
    EXPECT_THROW(serializer.GetStateGeneric<std::int32_t>(), Engine::NullReferenceException);

    // Here the whole record goes, type included, so the int read finds nothing and gives 0 without
    // throwing.
    serializer.RemoveState();
    EXPECT_FALSE(serializer.StateSerialized());
    EXPECT_EQ(serializer.GetStateGeneric<std::int32_t>(), 0);
    EXPECT_TRUE(serializer.GetStateRaw().DataType == nullptr) << "the dictionary's empty record";
}
