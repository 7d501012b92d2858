#pragma once

#include "app/GameOptions.h"

#include <cstdint>
#include <functional>

namespace App {

class Game;

// A display to open a window on (X11 or Wayland).
bool DisplayAvailable();

// Plays in a window: the scene drawn from its camera, the HUD, touch, mouse, keyboard and controller steering
// the joystick. Returns the process exit code.
// `beforeFrame`, when given, is called before each frame's events are read, with the frames simulated so far:
// a script can play through SDL's event queue as a person would.
using FrameHook = std::function<void(std::int64_t simulatedFrames)>;
int RunWindowed(Game& game, const GameOptions& options, FrameHook beforeFrame = {});

} // namespace App
