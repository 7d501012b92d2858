/*
 * Checks each listed file on its own and keeps going after a bad one, so a single run reports the
 * problems of every file. One template library and one scene loader serve the whole list.
 */
#include "app/CheckCommand.h"

#include "engine/scene_data/SceneLoader.h"
#include "engine/scene_data/TemplateLibrary.h"
#include "gameplay/GameComponents.h"
#include "persistence/settings/CarryableItemsSettings.h"

#include <nlohmann/json.hpp>

namespace App {

namespace {

// The item settings asset pairs item types with templates; it has rows where a scene has nodes.
bool IsItemSettings(const nlohmann::json& document)
{
    // A document that has both keys goes to the scene loader.
    return document.is_object() && document.contains("Data") && !document.contains("nodes");
}

} // namespace

int CheckFiles(const std::vector<std::string>& files, const std::filesystem::path& assets, std::ostream& out,
               std::ostream& err)
{
    // Component types are registered before the loader checks anything, in the order Game::Start
    // uses.
    Gameplay::RegisterGameComponents();
    Engine::TemplateLibrary templates(assets);
    Engine::SceneLoader loader(&templates);
    int failed = 0;
    for (const auto& file : files) {
        std::vector<std::string> errors;
        Engine::Result<nlohmann::json> read = Engine::SceneLoader::ReadJson(file);
        const nlohmann::json& document = read.value;
        // The document is looked at only once the read has succeeded; a failed read contributes
        // its own error instead.
        if (!read)
            errors.push_back(read.error);
        else if (IsItemSettings(document))
            errors = Persistence::Settings::CarryableItemsSettings::Load(document, file, templates).errors;
        else
            errors = loader.Check(document, file);
        if (errors.empty()) {
            out << file << ": ok\n";
            continue;
        }
        ++failed;
        for (const auto& line : errors)
            err << line << "\n";
    }
    // The result is 1 however many files failed, and an empty list gives 0.
    return failed == 0 ? 0 : 1;
}

} // namespace App
