/*
 * Serves preferences and records from two maps. The typed getters go through Find, which treats a
 * missing key and an entry of another kind alike, so both read as the caller's default. Setters
 * replace the whole entry, its kind included.
 */
#include "engine/prefs/MemoryPreferenceStore.h"

namespace Engine {

template <class T>
const T* MemoryPreferenceStore::Find(std::string_view key) const
{
    auto found = entries.find(key);
    // get_if gives null when the variant holds another type, so an int entry is not converted for
    // GetFloat.
    return found == entries.end() ? nullptr : std::get_if<T>(&found->second);
}

bool MemoryPreferenceStore::HasKey(std::string_view key) const { return entries.find(key) != entries.end(); }

int MemoryPreferenceStore::GetInt(std::string_view key, int defaultValue) const
{
    const int* value = Find<int>(key);
    return value ? *value : defaultValue;
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) const
{
    const float* value = Find<float>(key);
    return value ? *value : defaultValue;
}

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    const std::string* value = Find<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

bool MemoryPreferenceStore::Holds(std::string_view key, EKind kind) const
{
    auto found = entries.find(key);
    // Relies on EKind listing Int, Float, Text in the same order as the variant's alternatives;
    // reordering either breaks this check.
    return found != entries.end() && found->second.index() == static_cast<std::size_t>(kind);
}

void MemoryPreferenceStore::SetInt(std::string_view key, int value) { entries.insert_or_assign(std::string(key), value); }

void MemoryPreferenceStore::SetFloat(std::string_view key, float value)
{
    entries.insert_or_assign(std::string(key), value);
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value)
{
    // The text is copied, so the caller's view may end after the call.
    entries.insert_or_assign(std::string(key), std::string(value));
}

void MemoryPreferenceStore::DeleteKey(std::string_view key)
{
    auto found = entries.find(key);
    if (found != entries.end())
        entries.erase(found);
}

// Records stay: they live in a map of their own.
void MemoryPreferenceStore::DeleteAll() { entries.clear(); }

std::vector<std::string> MemoryPreferenceStore::Keys() const
{
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const auto& [key, value] : entries)
        keys.push_back(key);
    return keys;
}

std::optional<std::int64_t> MemoryPreferenceStore::Record(std::string_view name) const
{
    // Zero is a valid record, so a missing one is told apart by an empty optional.
    const auto found = records.find(name);
    return found == records.end() ? std::nullopt : std::optional<std::int64_t>(found->second);
}

void MemoryPreferenceStore::SetRecord(std::string_view name, std::int64_t value)
{
    records.insert_or_assign(std::string(name), value);
}

} // namespace Engine
