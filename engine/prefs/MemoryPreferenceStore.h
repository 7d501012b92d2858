/*
 * Declares a preference and record store whose data lives and dies with the object. It keeps the
 * interface's default Commit, which reports nothing written, so a set or delete is visible to the
 * next read and needs no commit.
 */
#pragma once

#include "engine/prefs/IPreferenceStore.h"
#include "engine/prefs/IRecordStore.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Engine {

// The preference store kept in memory only: for tests and for tools that must not touch a save file.
class MemoryPreferenceStore final : public IPreferenceStore, public IRecordStore {
public:
    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    bool Holds(std::string_view key, EKind kind) const override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    // In key order.
    std::vector<std::string> Keys() const;

    std::optional<std::int64_t> Record(std::string_view name) const override;
    void SetRecord(std::string_view name, std::int64_t value) override;

private:
    using Entry = std::variant<int, float, std::string>;

    // Null when the key is missing or holds another type. The pointer goes into the map, so use it
    // before the entry is changed or erased.
    template <class T>
    const T* Find(std::string_view key) const;

    // The transparent comparator lets find take a string_view without building a string, and the
    // map's order gives Keys its sorting.
    std::map<std::string, Entry, std::less<>> entries;
    std::map<std::string, std::int64_t, std::less<>> records;
};

} // namespace Engine
