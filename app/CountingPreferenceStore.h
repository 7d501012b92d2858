#pragma once

#include "engine/prefs/IPreferenceStore.h"

#include <cstdint>

namespace App {

// Passes everything to the store underneath and counts the writes, for the run's summary.
class CountingPreferenceStore final : public Engine::IPreferenceStore {
public:
    explicit CountingPreferenceStore(Engine::IPreferenceStore& inner) : inner(inner) {}

    std::uint64_t Writes() const { return writes; }

    bool HasKey(std::string_view key) const override { return inner.HasKey(key); }
    int GetInt(std::string_view key, int defaultValue) const override { return inner.GetInt(key, defaultValue); }
    float GetFloat(std::string_view key, float defaultValue) const override
    {
        return inner.GetFloat(key, defaultValue);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue) const override
    {
        return inner.GetString(key, defaultValue);
    }
    void SetInt(std::string_view key, int value) override
    {
        ++writes;
        inner.SetInt(key, value);
    }
    void SetFloat(std::string_view key, float value) override
    {
        ++writes;
        inner.SetFloat(key, value);
    }
    void SetString(std::string_view key, std::string_view value) override
    {
        ++writes;
        inner.SetString(key, value);
    }
    void DeleteKey(std::string_view key) override
    {
        ++writes;
        inner.DeleteKey(key);
    }
    void DeleteAll() override
    {
        ++writes;
        inner.DeleteAll();
    }

private:
    Engine::IPreferenceStore& inner;
    std::uint64_t writes = 0;
};

} // namespace App
