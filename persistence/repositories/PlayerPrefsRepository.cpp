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

// A missing value entry (after Remove) reads as the store's default for the kind.
RepositoryDAO PlayerPrefsRepository::Read(const std::string& key, const std::string& typeName) const
{
    const TypeDescriptor& intType = TypeDescriptor::Of<std::int32_t>();
    const TypeDescriptor& floatType = TypeDescriptor::Of<float>();
    const TypeDescriptor& textType = TypeDescriptor::Of<std::string>();
    const TypeDescriptor& boolType = TypeDescriptor::Of<bool>();
    if (typeName == intType.FullName())
        return {&intType, Engine::Value(std::int32_t{store.GetInt(key)})};
    if (typeName == floatType.FullName())
        return {&floatType, Engine::Value(store.GetFloat(key))};
    if (typeName == textType.FullName())
        return {&textType, Engine::Value(store.GetString(key))};
    if (typeName == boolType.FullName())
        return {&boolType, Engine::Value(store.GetInt(key) == 1)};
    throw Engine::InvalidOperationException("[PlayerPrefsRepository] INVALID DATA TYPE FOR KEY \"" + key + "\"");
}

void PlayerPrefsRepository::Remove(const std::string& key) { store.DeleteKey(key); }

const Abstract::IKeyCollection<std::string>& PlayerPrefsRepository::Keys() const
{
    throw Engine::NotImplementedException("The method or operation is not implemented.");
}

} // namespace Persistence::Repositories
