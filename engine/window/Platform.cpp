#include "engine/window/Platform.h"

#include <SDL.h>
#include <cstdlib>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Engine::Platform {

#ifdef __EMSCRIPTEN__

namespace {

struct Loop {
    std::function<bool()> frame;
    std::function<void()> finished;
};

void OnAnimationFrame(void* argument)
{
    auto* loop = static_cast<Loop*>(argument);
    if (loop->frame())
        return;
    emscripten_cancel_main_loop();
    loop->finished();
    delete loop;
}

} // namespace

void RunFrames(std::function<bool()> frame, std::function<void()> finished)
{
    // Not simulating an endless loop: the caller's stack unwinds normally and the page keeps the module alive.
    emscripten_set_main_loop_arg(&OnAnimationFrame, new Loop{std::move(frame), std::move(finished)}, 0, false);
}

void SaveWritten()
{
    // The page's script copies the save folder to IndexedDB, one copy at a time, the last one after the last
    // write (shell.html).
    EM_ASM({
        if (Module.gkSyncSave)
            Module.gkSyncSave();
    });
}

void IdleWhileHidden() {}

bool DisplayAvailable() { return true; }

#else

void RunFrames(std::function<bool()> frame, std::function<void()> finished)
{
    while (frame()) {
    }
    finished();
}

void SaveWritten() {}

void IdleWhileHidden() { SDL_Delay(50); }

bool DisplayAvailable()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

#endif

} // namespace Engine::Platform
