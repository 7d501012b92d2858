#include "app/WindowedRun.h"

#include "app/Game.h"
#include "app/HeadlessRun.h"

#include <cstdlib>
#include <iostream>

namespace App {

bool DisplayAvailable()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int RunWindowed(Game& game, const GameOptions& options) { return RunHeadless(game, options, std::cout, std::cerr); }

} // namespace App
