#pragma once

#include "engine/prefs/IPreferenceStore.h"
#include "engine/prefs/IRecordStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace App {

// A store wrapped around another: reads and commits pass straight through, so that a wrapper only writes out what
// it does with the writes.
class ForwardingPreferenceStore : public Engine::IPreferenceStore, public Engine::IRecordStore {
public:
    // innerRecords: the inner store's records, or null when it keeps none.
    ForwardingPreferenceStore(Engine::IPreferenceStore& inner, Engine::IRecordStore* innerRecords)
        : inner(inner), innerRecords(innerRecords)
    {
    }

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
    bool Holds(std::string_view key, EKind kind) const override { return inner.Holds(key, kind); }
    CommitResult Commit() override { return inner.Commit(); }

    std::optional<std::int64_t> Record(std::string_view name) const override
    {
        return innerRecords ? innerRecords->Record(name) : std::nullopt;
    }

protected:
    Engine::IPreferenceStore& inner;
    Engine::IRecordStore* innerRecords;
};

} // namespace App
