#pragma once

#include "engine/scene/ObjectTemplate.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Engine {

// Object templates read from files under the assets folder, each file one node hierarchy with a single top
// node. A template is checked when it is first asked for, so a broken template is reported while the scene
// that names it loads, not later while the game plays.
class TemplateLibrary {
public:
    explicit TemplateLibrary(std::filesystem::path assetsRoot) : root(std::move(assetsRoot)) {}

    // The template of the file at path (relative to the assets folder); empty, with errors, when the file
    // cannot be used.
    ObjectTemplate Get(const std::string& path, std::vector<std::string>& errors);

    const std::filesystem::path& AssetsRoot() const { return root; }

private:
    std::filesystem::path root;
    std::map<std::string, ObjectTemplate> loaded;
    std::set<std::string> loading;
};

} // namespace Engine
