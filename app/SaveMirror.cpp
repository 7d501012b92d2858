/*
 * Sends each write to the wrapped store first and then repeats it in ordered maps held in memory,
 * so an exception from the store leaves the copy unchanged. Setters reach an entry through Slot,
 * which takes new map nodes from a pool that DeleteKey refills. Two free functions move whole
 * saves: ReadSave turns a database file into a SaveCopy, and StoreCopy writes such a copy into a
 * store.
 */
#include "app/SaveMirror.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <fmt/format.h>

namespace App {

namespace {
constexpr std::size_t kSpareNodes = 64;
constexpr std::size_t kKeyReserve = 64;
constexpr std::size_t kTextReserve = 256;
} // namespace

SaveMirror::SaveMirror(Engine::IPreferenceStore& inner, Engine::IRecordStore* innerRecords,
                       const Replay::SaveCopy& start)
    : ForwardingPreferenceStore(inner, innerRecords)
{
    for (const Replay::SaveEntry& entry : start.entries)
        entries.insert_or_assign(entry.key, entry.value);
    for (const Replay::SavedRecord& record : start.records)
        records.insert_or_assign(record.name, record.value);
    // A node's key can be changed only while the node is outside a map, so the nodes are made in a
    // scratch map and extracted. Reserving here lets a later key of up to 64 characters, or a text
    // of up to 256, be assigned without an allocation.
    Entries scratch;
    for (std::size_t i = 0; i < kSpareNodes; ++i) {
        auto node = scratch.extract(scratch.emplace(std::to_string(i), std::string()).first);
        node.key().reserve(kKeyReserve);
        std::get<std::string>(node.mapped()).reserve(kTextReserve);
        spare.push_back(std::move(node));
    }
}

// A reused node still holds the value of the key it was deleted under, so callers must assign the
// result before anything reads it.
SaveMirror::Value& SaveMirror::Slot(std::string_view key)
{
    if (auto found = entries.find(key); found != entries.end())
        return found->second;
    if (spare.empty())
        return entries.emplace(std::string(key), Value{}).first->second;
    Entries::node_type node = std::move(spare.back());
    spare.pop_back();
    node.key().assign(key);
    return entries.insert(std::move(node)).position->second;
}

void SaveMirror::SetInt(std::string_view key, int value)
{
    inner.SetInt(key, value);
    Slot(key) = value;
}

void SaveMirror::SetFloat(std::string_view key, float value)
{
    inner.SetFloat(key, value);
    Slot(key) = value;
}

void SaveMirror::SetString(std::string_view key, std::string_view value)
{
    inner.SetString(key, value);
    Value& slot = Slot(key);
    // Assigning into the text it holds keeps that text's memory.
    if (auto* text = std::get_if<std::string>(&slot))
        text->assign(value);
    else
        slot = std::string(value);
}

void SaveMirror::DeleteKey(std::string_view key)
{
    inner.DeleteKey(key);
    // A removed node returns to the pool with its memory. The limit keeps spare within the
    // capacity its vector reached in the constructor, so this push_back does not allocate.
    if (auto found = entries.find(key); found != entries.end() && spare.size() < kSpareNodes)
        spare.push_back(entries.extract(found));
    else if (found != entries.end())
        entries.erase(found);
}

// Records are few and named by the game: a new one allocates, once.
void SaveMirror::SetRecord(std::string_view name, std::int64_t value)
{
    if (!innerRecords)
        return;
    innerRecords->SetRecord(name, value);
    if (auto found = records.find(name); found != records.end())
        found->second = value;
    else
        records.emplace(std::string(name), value);
}

void SaveMirror::DeleteAll()
{
    inner.DeleteAll();
    // Unlike DeleteKey, this frees the nodes instead of pooling them.
    entries.clear();
}

void StoreCopy(Engine::IPreferenceStore& store, Engine::IRecordStore& records, const Replay::SaveCopy& copy)
{
    for (const Replay::SaveEntry& entry : copy.entries) {
        if (const int* i = std::get_if<int>(&entry.value))
            store.SetInt(entry.key, *i);
        else if (const float* f = std::get_if<float>(&entry.value))
            store.SetFloat(entry.key, *f);
        else
            store.SetString(entry.key, std::get<std::string>(entry.value));
    }
    for (const Replay::SavedRecord& record : copy.records)
        records.SetRecord(record.name, record.value);
}

Engine::Result<Replay::SaveCopy> ReadSave(const std::filesystem::path& path)
{
    Replay::SaveCopy out;
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        return out;
    try {
        SQLite::Database database(path.string(), SQLite::OPEN_READONLY);
        SQLite::Statement all(database, "SELECT key, kind, value FROM preferences ORDER BY key");
        while (all.executeStep()) {
            const int kind = all.getColumn(1).getInt();
            const SQLite::Column value = all.getColumn(2);
            Replay::SaveEntry entry{all.getColumn(0).getString(), 0};
            // The kind picks the type (0 int, 1 float, 2 text) and SQLite's storage type must
            // agree: a row of kind 0 that holds the text "12" is skipped.
            if (kind == 0 && value.getType() == SQLITE_INTEGER)
                entry.value = value.getInt();
            else if (kind == 1 && value.getType() == SQLITE_FLOAT)
                entry.value = static_cast<float>(value.getDouble());
            else if (kind == 2 && value.getType() == SQLITE_TEXT)
                entry.value = value.getString();
            else
                continue;
            out.entries.push_back(std::move(entry));
        }
        // A save without this table still reads: preparing the SELECT unchecked would throw and
        // turn the whole read into a failure.
        if (database.tableExists("records")) {
            SQLite::Statement records(database, "SELECT name, value FROM records ORDER BY name");
            while (records.executeStep())
                if (records.getColumn(1).getType() == SQLITE_INTEGER)
                    out.records.push_back({records.getColumn(0).getString(), records.getColumn(1).getInt64()});
        }
    } catch (const std::exception& e) {
        return Engine::Failure{
            fmt::format("{}: cannot copy the save's entries into the replay: {}", path.string(), e.what())};
    }
    return out;
}

} // namespace App
