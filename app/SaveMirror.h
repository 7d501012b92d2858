#pragma once

#include "app/Replay.h"
#include "app/ForwardingPreferenceStore.h"
#include "engine/core/Result.h"

#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace App {

// Passes everything to the store underneath and keeps a copy of every entry and record in key order, so that a
// replay's checksum can read the whole save at any frame. Keys written for the first time take ready map nodes, so that
// a frame that saves a new key allocates no more than the store itself does.
class SaveMirror final : public ForwardingPreferenceStore {
public:
    using Value = std::variant<int, float, std::string>;
    using Entries = std::map<std::string, Value, std::less<>>;
    using Records = std::map<std::string, std::int64_t, std::less<>>;

    // innerRecords: the inner store's records, or null when it keeps none.
    SaveMirror(Engine::IPreferenceStore& inner, Engine::IRecordStore* innerRecords, const Replay::SaveCopy& start);

    const Entries& Current() const { return entries; }
    const Records& CurrentRecords() const { return records; }
    Engine::IRecordStore* InnerRecords() const { return innerRecords; }

    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    void SetRecord(std::string_view name, std::int64_t value) override;

private:
    Value& Slot(std::string_view key);

    Entries entries;
    Records records;
    std::vector<Entries::node_type> spare;
};

// Fills a store in memory with a copy of a save.
void StoreCopy(Engine::IPreferenceStore& store, Engine::IRecordStore& records, const Replay::SaveCopy& copy);

// The entries and records of a save file as the game's store reads them, in key order. Rows whose kind and
// value disagree (an edited or damaged file) are left out: the game reads them as defaults. Empty when the file
// is missing.
Engine::Result<Replay::SaveCopy> ReadSave(const std::filesystem::path& path);

} // namespace App
