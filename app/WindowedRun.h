#pragma once

#include "app/GameOptions.h"

namespace App {

class Game;

// A display to open a window on (X11 or Wayland).
bool DisplayAvailable();

// Plays in a window: the scene drawn from its camera, the HUD, touch, mouse, keyboard and controller steering
// the joystick. Returns the process exit code.
int RunWindowed(Game& game, const GameOptions& options);

} // namespace App
