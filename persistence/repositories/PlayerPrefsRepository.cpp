#include "persistence/repositories/PlayerPrefsRepository.h"

#include "engine/core/Errors.h"

#include <cstdint>
#include <string_view>

namespace Persistence::Repositories {

using DataAccessObjects::RepositoryDAO;
using DataAccessObjects::TypeDescriptor;

namespace {

constexpr std::string_view kTypeEntrySuffix = "_DataType";

std::string TypeEntryKey(const std::string& key) { return key + std::string(kTypeEntrySuffix); }

} // namespace

bool PlayerPrefsRepository::Has(const std::string& key) const { return store.HasKey(key); }

// Nothing looks at what the store already holds: a kind without a value entry leaves an earlier one in place.
void PlayerPrefsRepository::Set(const std::string& key, const RepositoryDAO& record)
{
    // Rejected before the store is touched, so a bad record never leaves half a write behind.
    if (!record.DataType)
        throw Engine::ArgumentException("[PlayerPrefsRepository] NO DATA TYPE FOR KEY \"" + key + "\"");

    const Engine::Value& data = record.Data;
    if (data.IsInt())
        store.SetInt(key, data.AsInt());
    else if (data.IsFloat())
        store.SetFloat(key, data.AsFloat());
    else if (data.IsString())
        store.SetString(key, data.AsString());
    else if (data.IsBool())
        store.SetInt(key, data.AsBool() ? 1 : 0);
    // Every accept and free writes here: the key's buffer is kept, so a save allocates nothing.
    typeKeyBuffer.assign(key);
    typeKeyBuffer += kTypeEntrySuffix;
    store.SetString(typeKeyBuffer, record.DataType->FullName());
}

RepositoryDAO PlayerPrefsRepository::Get(const std::string& key) const
{
    std::string typeKey = TypeEntryKey(key);
    if (!store.HasKey(typeKey))
        throw Engine::KeyNotFoundException("[PlayerPrefsRepository] NO DATA BY KEY \"" + typeKey + "\"");
    return Read(key, store.GetString(typeKey));
}

bool PlayerPrefsRepository::TryGet(const std::string& key, RepositoryDAO& value) const
{
    std::string typeKey = TypeEntryKey(key);
    if (!store.HasKey(typeKey)) {
        value = RepositoryDAO{&TypeDescriptor::Of<Engine::Value>(), {}};
        return false;
    }
    value = Read(key, store.GetString(typeKey));
    return true;
}

// A missing value entry (after Remove) reads as the store's default for the kind. A value entry the store cannot
// read as the kind (another kind, an int beyond 32 bits, a float that is not finite) is not read as the default:
// the caller would take the default for what was saved.
RepositoryDAO PlayerPrefsRepository::Read(const std::string& key, const std::string& typeName) const
{
    const TypeDescriptor& intType = TypeDescriptor::Of<std::int32_t>();
    const TypeDescriptor& floatType = TypeDescriptor::Of<float>();
    const TypeDescriptor& textType = TypeDescriptor::Of<std::string>();
    const TypeDescriptor& boolType = TypeDescriptor::Of<bool>();
    using EKind = Engine::IPreferenceStore::EKind;
    // The store reads first, so that it reports what the entry holds, naming its file.
    const auto checked = [&](auto value, EKind kind, const TypeDescriptor& type) {
        if (store.HasKey(key) && !store.Holds(key, kind))
            throw Engine::InvalidOperationException("[PlayerPrefsRepository] THE VALUE FOR KEY \"" + key +
                                                    "\" CANNOT BE READ AS " + type.FullName());
        return RepositoryDAO{&type, Engine::Value(value)};
    };
    if (typeName == intType.FullName())
        return checked(std::int32_t{store.GetInt(key)}, EKind::Int, intType);
    if (typeName == floatType.FullName())
        return checked(store.GetFloat(key), EKind::Float, floatType);
    if (typeName == textType.FullName())
        return checked(store.GetString(key), EKind::Text, textType);
    if (typeName == boolType.FullName())
        return checked(store.GetInt(key) == 1, EKind::Int, boolType);
    throw Engine::InvalidOperationException("[PlayerPrefsRepository] INVALID DATA TYPE FOR KEY \"" + key + "\"");
}

void PlayerPrefsRepository::Remove(const std::string& key) { store.DeleteKey(key); }

const Abstract::IKeyCollection<std::string>& PlayerPrefsRepository::Keys() const
{
    throw Engine::NotImplementedException("The method or operation is not implemented.");
}

} // namespace Persistence::Repositories
