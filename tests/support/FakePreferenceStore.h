#pragma once

#include "engine/prefs/IPreferenceStore.h"

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Testing {

// A preference store in a map, with the host's rules: one value per key, and a missing key or one holding
// another kind reads as the default. Entries are public so a test can assert exactly what a save left behind.
class FakePreferenceStore final : public Engine::IPreferenceStore {
public:
    using Entry = std::variant<int, float, std::string>;

    bool HasKey(std::string_view key) const override { return entries.contains(std::string(key)); }
    int GetInt(std::string_view key, int defaultValue = 0) const override { return Read<int>(key, defaultValue); }
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override
    {
        return Read<float>(key, defaultValue);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override
    {
        return Read<std::string>(key, std::string(defaultValue));
    }
    bool Holds(std::string_view key, EKind kind) const override
    {
        auto found = entries.find(std::string(key));
        return found != entries.end() && found->second.index() == static_cast<std::size_t>(kind);
    }
    void SetInt(std::string_view key, int value) override { entries[std::string(key)] = value; }
    void SetFloat(std::string_view key, float value) override { entries[std::string(key)] = value; }
    void SetString(std::string_view key, std::string_view value) override
    {
        entries[std::string(key)] = std::string(value);
    }
    void DeleteKey(std::string_view key) override { entries.erase(std::string(key)); }
    void DeleteAll() override { entries.clear(); }

    std::map<std::string, Entry> entries;

private:
    template <class T>
    T Read(std::string_view key, T defaultValue) const
    {
        auto found = entries.find(std::string(key));
        if (found == entries.end() || !std::holds_alternative<T>(found->second))
            return defaultValue;
        return std::get<T>(found->second);
    }
};

} // namespace Testing
