#pragma once

#include "persistence/settings/CarryableItemIDPrefabPair.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace Engine {
class TemplateLibrary;
}

namespace Persistence::Settings {

// The designer-made asset that pairs each item type with its template:
//   {"Data": [{"Key": "Corpse", "Prefab": "templates/corpse.json"}]}
class CarryableItemsSettings {
public:
    std::vector<CarryableItemIDPrefabPair> Data;

    struct [[nodiscard]] LoadResult;
    // Template paths are read through the library; file names the source in messages.
    static LoadResult Load(const nlohmann::json& document, const std::string& file, Engine::TemplateLibrary& templates);
    static LoadResult LoadFile(const std::filesystem::path& path, Engine::TemplateLibrary& templates);
};

// The settings, or the errors that make them unusable (then no row is kept).
struct CarryableItemsSettings::LoadResult {
    CarryableItemsSettings settings;
    std::vector<std::string> errors;
    bool Ok() const { return errors.empty(); }
};

} // namespace Persistence::Settings
