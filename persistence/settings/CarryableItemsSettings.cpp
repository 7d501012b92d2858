/*
 * Turns the item settings document into template rows, or into a list of messages saying why it
 * cannot be used. LoadFile reads the JSON from disk and hands it to Load, which walks the rows,
 * resolves their templates through the shared library and then looks for item types without a row.
 * Problems are gathered rather than thrown, so one run can show several of them. A single error
 * anywhere empties the rows, and callers should look at Ok() before using the settings.
 */
#include "persistence/settings/CarryableItemsSettings.h"

#include "engine/scene_data/SceneLoader.h"
#include "engine/scene_data/SceneLoadContext.h"
#include "engine/scene_data/TemplateLibrary.h"
#include "engine/scene/Node.h"
#include "model/item_carrying/CarryableItem.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace Persistence::Settings {

using Model::ItemCarrying::ECarryable;

CarryableItemsSettings::LoadResult CarryableItemsSettings::Load(const nlohmann::json& document,
                                                                const std::string& file,
                                                                Engine::TemplateLibrary& templates)
{
    LoadResult result;
    // Messages read "items.json: /Data/0/Key: ...": the source, the JSON pointer of the faulty
    // place, the reason.
    auto error = [&](const std::string& where, const std::string& message) {
        result.errors.push_back(fmt::format("{}: {}: {}", file, where, message));
    };
    // The order of the tests matters: operator[] on a const json needs the key to be present, so
    // contains comes first.
    if (!document.is_object() || !document.contains("Data") || !document["Data"].is_array()) {
        error("/", "expected an object with an array \"Data\"");
        return result;
    }
    const nlohmann::json& rows = document["Data"];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string where = fmt::format("/Data/{}", i);
        const nlohmann::json& row = rows[i];
        if (!row.is_object() || !row.contains("Key") || !row.contains("Prefab")) {
            error(where, "expected {\"Key\": an item type, \"Prefab\": a template file path}");
            continue;
        }
        CarryableItemIDPrefabPair pair;
        // A Key that is not text becomes nullopt here; get<std::string>() would throw on it.
        auto key = row["Key"].is_string() ? Engine::ParseEnum<ECarryable>(row["Key"].get<std::string>())
                                          : std::nullopt;
        if (!key) {
            error(where + "/Key", "expected an item type, found " + Engine::DescribeJson(row["Key"]));
            continue;
        }
        pair.Key = *key;
        // Compares with accepted rows only, so a row refused for its Prefab does not make a later
        // row of the same type a duplicate.
        if (std::any_of(result.settings.Data.begin(), result.settings.Data.end(),
                        [&](const CarryableItemIDPrefabPair& earlier) { return earlier.Key == pair.Key; })) {
            error(where + "/Key", "item type " + Engine::EnumName(pair.Key) + " has a row already");
            continue;
        }
        if (!row["Prefab"].is_string()) {
            error(where + "/Prefab", "expected a template file path, found " + Engine::DescribeJson(row["Prefab"]));
            continue;
        }
        std::vector<std::string> templateErrors;
        // The template is looked at further only when the library added no message to
        // templateErrors.
        pair.Prefab = templates.Get(row["Prefab"].get<std::string>(), templateErrors);
        for (const auto& message : templateErrors)
            error(where + "/Prefab", "in the template: " + message);
        if (!templateErrors.empty())
            continue;
        // A pool that hands out items of another type, or none, would restore every saved slot and dropped stack
        // empty, and the emptied entries would be written back over the player's save.
        const auto* item = pair.Prefab.Root().GetComponent<Model::ItemCarrying::CarryableItem>();
        if (!item) {
            error(where + "/Prefab", "the template's root has no CarryableItem; give it one of type " +
                                         Engine::EnumName(pair.Key));
            continue;
        }
        if (item->ItemType() != pair.Key) {
            error(where + "/Prefab", "the template's root is an item of type " + Engine::EnumName(item->ItemType()) +
                                         ", not " + Engine::EnumName(pair.Key) + "; point the row at a template of " +
                                         Engine::EnumName(pair.Key));
            continue;
        }
        result.settings.Data.push_back(std::move(pair));
    }
    // Searches the raw rows, not the accepted ones: a row with a good Key and a bad Prefab gets
    // its own error and no second one here. A Key such as "Coffin" parses to nullopt, which equals
    // no type, so Corpse is then reported as missing too.
    for (const auto& [type, name] : Engine::EnumTraits<ECarryable>::Values)
        if (std::none_of(rows.begin(), rows.end(), [&, type = type](const nlohmann::json& row) {
                return row.is_object() && row.contains("Key") && row["Key"].is_string() &&
                       Engine::ParseEnum<ECarryable>(row["Key"].get<std::string>()) == type;
            }))
            error("/Data", "item type " + std::string(name) + " has no row; give every item type a template");
    // A partly filled list would leave some item types without a pool, so the good rows go as
    // well.
    if (!result.Ok())
        result.settings.Data.clear();
    return result;
}

CarryableItemsSettings::LoadResult CarryableItemsSettings::LoadFile(const std::filesystem::path& path,
                                                                    Engine::TemplateLibrary& templates)
{
    Engine::Result<nlohmann::json> read = Engine::SceneLoader::ReadJson(path);
    if (!read) {
        LoadResult failed;
        failed.errors.push_back(read.error);
        return failed;
    }
    // Only the file name goes into the messages, without its folder.
    return Load(read.value, path.filename().string(), templates);
}

} // namespace Persistence::Settings
