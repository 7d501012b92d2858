#pragma once

#include "app/GameOptions.h"

#include <iosfwd>

namespace App {

// The reset command: removes the save (options.savePath, else the default) and its -wal and -shm companions,
// after asking on `in` unless options.yes. Refuses, removing nothing, while a game holds the save. Returns the exit
// code.
int ResetSave(const GameOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace App
