#pragma once

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/window/InputEvents.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;
struct _SDL_GameController;

namespace Engine {

struct WindowSettings {
    std::string title = "Gravekeeper";
    int width = 1280; // window points
    int height = 720;
    bool vsync = true;
};

// A resizable, high-DPI aware SDL window with an OpenGL 3.3 core context, current on the calling thread.
// PumpEvents turns SDL's events into the events below; the game maps OnApplicationPause to
// Scene::SetApplicationPaused.
class Window {
public:
    // Fails saying why when there is no display or no OpenGL 3.3 core context.
    static Result<std::unique_ptr<Window>> Open(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void PumpEvents();
    void SwapBuffers();
    void SetVsync(bool on);

    // The viewport: the drawable's size in pixels, larger than the window's on a high-DPI screen.
    int DrawableWidth() const { return drawableWidth; }
    int DrawableHeight() const { return drawableHeight; }
    Vec2 SizeInPoints() const;
    // Pixels per window point.
    float PixelScale() const;

    bool QuitRequested() const { return quitRequested; }
    bool Focused() const { return focused; }
    bool Minimized() const { return minimized; }
    // Unfocused or minimised.
    bool Paused() const { return !focused || minimized; }

    SDL_Window* NativeWindow() const { return window; }
    void* NativeContext() const { return context; }

    Event<> OnQuit;
    Event<int, int> OnResized; // drawable size in pixels
    Event<bool> OnFocusChanged; // true when focus was gained
    Event<bool> OnMinimizedChanged; // true when minimised
    Event<bool> OnApplicationPause; // raised when Paused() changes
    Event<const KeyEvent&> OnKey;
    Event<const PointerEvent&> OnPointer;
    Event<const ControllerAxisEvent&> OnControllerAxis;
    // Every SDL event before it is translated (the interface library reads them).
    Event<const SDL_Event&> OnRawEvent;

private:
    Window() = default;
    void Translate(const SDL_Event& event);
    void SetFocusAndMinimized(bool newFocused, bool newMinimized);
    void UpdateDrawableSize();

    SDL_Window* window = nullptr;
    void* context = nullptr;
    std::vector<_SDL_GameController*> controllers;
    int drawableWidth = 0;
    int drawableHeight = 0;
    bool quitRequested = false;
    bool focused = true; // a window manager may never report focus (a virtual display)
    bool minimized = false;
    bool mouseDown = false;
};

} // namespace Engine
