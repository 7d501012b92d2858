/*
 * Turns template files into reusable ObjectTemplates, each read and checked once and then built
 * from its stored plan. Get looks in the cache, reads the JSON, has a SceneLoader check it, and
 * wraps the resulting plan in a recipe. That loader holds this library, so templates named inside
 * a template come back through Get.
 */
#include "engine/scene_data/TemplateLibrary.h"

#include "engine/core/Errors.h"
#include "engine/scene/Node.h"
#include "engine/scene_data/SceneLoader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace Engine {

ObjectTemplate TemplateLibrary::Get(const std::string& path, std::vector<std::string>& errors)
{
    // Only successes are cached, so a broken template is read and reported again at each request.
    if (auto found = loaded.find(path); found != loaded.end())
        return found->second;
    std::filesystem::path file = root / path;
    if (loading.contains(path)) {
        errors.push_back(fmt::format("{}: the template refers to itself", file.string()));
        return {};
    }

    Result<nlohmann::json> read = SceneLoader::ReadJson(file);
    if (!read) {
        errors.push_back(read.error);
        return {};
    }
    auto document = std::make_shared<nlohmann::json>(std::move(read.value));
    if (!document->is_object() || !document->contains("nodes") || !(*document)["nodes"].is_array() ||
        (*document)["nodes"].size() != 1) {
        errors.push_back(fmt::format("{}: /nodes: a template holds exactly one top node", file.string()));
        return {};
    }

    // Marked only while Check runs: if a names b and b names a, the second Get for a finds it here
    // and stops the recursion.
    loading.insert(path);
    SceneLoader loader(this);
    std::shared_ptr<const SceneLoader::Plan> plan;
    std::vector<std::string> problems = loader.Check(*document, file.string(), &plan);
    loading.erase(path);
    if (!problems.empty()) {
        errors.insert(errors.end(), problems.begin(), problems.end());
        return {};
    }

    std::string name = (*document)["nodes"][0].value("name", path);
    std::string source = file.string();
    // The plan points into the document, so the recipe keeps both.
    ObjectTemplate made(name, [this, document, plan, source](Scene& scene, Node* parent) -> Node& {
        SceneLoader builder(this);
        LoadResult result = builder.LoadPlan(scene, *plan, parent);
        if (!result.Ok() || result.roots.size() != 1)
            throw InvalidOperationException(fmt::format("[TemplateLibrary] Cannot build {}: {}", source,
                                                        result.errors.empty() ? "no root" : result.errors.front()));
        return *result.roots.front();
    });
    loaded.emplace(path, made);
    return made;
}

} // namespace Engine
