#pragma once

#include "app/ForwardingPreferenceStore.h"

#include <cstdint>

namespace App {

// Passes everything to the store underneath and counts the writes, for the run's summary: a write counts as
// written once the commit that carries it succeeds, and as failed when that commit fails.
class CountingPreferenceStore final : public ForwardingPreferenceStore {
public:
    // records: the inner store's records, or null when it keeps none.
    CountingPreferenceStore(Engine::IPreferenceStore& inner, Engine::IRecordStore* records)
        : ForwardingPreferenceStore(inner, records)
    {
    }

    std::uint64_t Writes() const { return writes; }
    std::uint64_t FailedWrites() const { return failedWrites; }
    // Commits that wrote to the file.
    std::uint64_t Commits() const { return commits; }

    void SetInt(std::string_view key, int value) override
    {
        ++pending;
        inner.SetInt(key, value);
    }
    void SetFloat(std::string_view key, float value) override
    {
        ++pending;
        inner.SetFloat(key, value);
    }
    void SetString(std::string_view key, std::string_view value) override
    {
        ++pending;
        inner.SetString(key, value);
    }
    void DeleteKey(std::string_view key) override
    {
        ++pending;
        inner.DeleteKey(key);
    }
    void DeleteAll() override
    {
        ++pending;
        inner.DeleteAll();
    }
    CommitResult Commit() override
    {
        const CommitResult result = inner.Commit();
        (result.failed ? failedWrites : writes) += pending;
        commits += result.wrote ? 1 : 0;
        pending = 0;
        return result;
    }

    void SetRecord(std::string_view name, std::int64_t value) override
    {
        if (!innerRecords)
            return;
        ++pending;
        innerRecords->SetRecord(name, value);
    }

private:
    std::uint64_t pending = 0;
    std::uint64_t writes = 0;
    std::uint64_t failedWrites = 0;
    std::uint64_t commits = 0;
};

} // namespace App
