#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace App {

// `gravekeeper check FILE...`: each scene, template or item settings file is read as the game reads it at
// start; "FILE: ok" goes to out, every problem to err with the file and the JSON path. 0 when all are ok.
int CheckFiles(const std::vector<std::string>& files, const std::filesystem::path& assets, std::ostream& out,
               std::ostream& err);

} // namespace App
