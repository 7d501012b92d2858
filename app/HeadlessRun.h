#pragma once

#include "app/GameOptions.h"

#include <iosfwd>

namespace App {

class Game;

// Steps the game as fast as the machine goes, in simulated frames of 1/60 s, showing progress on long runs and
// ending with a summary. Returns the process exit code.
int RunHeadless(Game& game, const GameOptions& options, std::ostream& out, std::ostream& progress);

// Turns the autopilot on: the bot steers the gravekeeper through the scene's joystick.
bool EnableAutopilot(Game& game);

} // namespace App
