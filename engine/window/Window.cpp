/*
 * Opens an SDL window with its OpenGL context and turns SDL's event queue into the engine's typed
 * events. Open starts the subsystems, creates the window and then the context, and returns a
 * Failure with a message if a step fails. After that PumpEvents drains the queue, passing each
 * event to the raw listeners and then to Translate, which updates the window's state before
 * raising the matching event. Focus and minimise changes meet in SetFocusAndMinimized, which
 * derives the pause event from both.
 */
#include "engine/window/Window.h"

#include "engine/window/Gl.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace Engine {

namespace {

// The left stick's X axis has no case of its own: it takes the default, as would an axis value not
// listed here.
EControllerAxis AxisOf(std::uint8_t sdlAxis)
{
    switch (sdlAxis) {
    case SDL_CONTROLLER_AXIS_LEFTY: return EControllerAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return EControllerAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return EControllerAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return EControllerAxis::TriggerLeft;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return EControllerAxis::TriggerRight;
    default: return EControllerAxis::LeftX;
    }
}

// Start and quit use the same mask, because SDL counts references for each subsystem and the two
// must balance.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;

} // namespace

Result<std::unique_ptr<Window>> Window::Open(const WindowSettings& settings)
{
    // Each window holds its own reference on SDL's subsystems, so windows may come and go (tests open several).
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        return Failure{std::string("[Window] Could not start SDL video: ") + SDL_GetError()};
    }
    // With the display unreachable SDL falls back to drivers that show nothing; a window no one sees is no
    // window, unless that driver was asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
        // No Window exists yet to do this in its destructor, so the reference is given back by
        // hand.
        SDL_QuitSubSystem(kSubsystems);
        return Failure{"[Window] No display could be reached (SDL fell back to its \"" + driver + "\" video driver)"};
    }
    // From here on the destructor cleans up: a failure below just returns, and whichever of window
    // and context was not created is still null. The constructor is private, which rules out
    // std::make_unique.
    std::unique_ptr<Window> result(new Window());
#ifdef __EMSCRIPTEN__
    // WebGL 2: the browser's OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    // SDL reads these attributes while creating the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    result->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      settings.width, settings.height,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!result->window) {
        return Failure{std::string("[Window] Could not create a window: ") + SDL_GetError()};
    }
    result->context = SDL_GL_CreateContext(result->window);
    if (!result->context) {
        return Failure{std::string("[Window] Could not create an OpenGL 3.3 core context: ") + SDL_GetError()};
    }
#ifndef __EMSCRIPTEN__
    // epoxy reports ten times the major version plus the minor, so 21 is printed as 2.1. It asks
    // the current context, which SDL_GL_CreateContext has just made current.
    if (epoxy_gl_version() < 33) {
        return Failure{"[Window] OpenGL 3.3 or later is needed, the driver offers " +
                       std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10)};
    }
#endif
    result->SetVsync(settings.vsync);
    // Fills in the pixel size now, so that the first frame has a viewport without waiting for a
    // size event.
    result->UpdateDrawableSize();
    return result;
}

Window::~Window()
{
    // Released in reverse order of dependence: controllers and context go before the window, and
    // the subsystems they all rely on go last.
    for (SDL_GameController* controller : controllers)
        SDL_GameControllerClose(controller);
    if (context)
        SDL_GL_DeleteContext(context);
    if (window)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(kSubsystems);
}

void Window::SetVsync(bool on)
{
    // Adaptive first where it is offered; a driver without swap control just runs unsynchronised.
    if (on && SDL_GL_SetSwapInterval(-1) == 0)
        return;
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(window); }

Vec2 Window::SizeInPoints() const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

float Window::PixelScale() const
{
    const Vec2 points = SizeInPoints();
    // A drawable 2560 pixels wide in a window of 1280 points gives 2; a window of no width gives 1
    // rather than dividing by zero.
    return points.x > 0 ? static_cast<float>(drawableWidth) / points.x : 1.0f;
}

void Window::UpdateDrawableSize() { SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight); }

void Window::PumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Raw listeners run before the window's own state changes: during a resize they still see
        // the old drawable size.
        OnRawEvent.Raise(event);
        Translate(event);
    }
}

void Window::SetFocusAndMinimized(bool newFocused, bool newMinimized)
{
    // Taken before either flag changes, so that the pause event fires only when the combined state
    // flips. Losing focus and then being minimised pauses once; restoring without focus stays
    // paused until focus returns.
    const bool wasPaused = Paused();
    if (newFocused != focused) {
        focused = newFocused;
        OnFocusChanged.Raise(focused);
    }
    if (newMinimized != minimized) {
        minimized = newMinimized;
        OnMinimizedChanged.Raise(minimized);
    }
    if (Paused() != wasPaused)
        OnApplicationPause.Raise(Paused());
}

void Window::Translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        quitRequested = true;
        OnQuit.Raise();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Asked of SDL again because the event carries the size in window points, not pixels.
            UpdateDrawableSize();
            OnResized.Raise(drawableWidth, drawableHeight);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocusAndMinimized(true, minimized); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: SetFocusAndMinimized(false, minimized); break;
        // A browser tab that is hidden reports itself hidden rather than minimised.
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED: SetFocusAndMinimized(focused, true); break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: SetFocusAndMinimized(focused, false); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // A held key arrives as further presses with the repeat flag set.
        OnKey.Raise(KeyEvent{event.key.keysym.sym, event.type == SDL_KEYDOWN, event.key.repeat != 0});
        break;
    // SDL also reports touches as mouse events; those are taken from the finger events instead.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            break;
        // Only the left button gets this far, so the flag tells whether a mouse drag is under way;
        // motion without it is dropped below.
        mouseDown = event.type == SDL_MOUSEBUTTONDOWN;
        OnPointer.Raise(PointerEvent{mouseDown ? EPointerPhase::Pressed : EPointerPhase::Released,
                                     Vec2(event.button.x, event.button.y), PointerEvent::kMousePointer});
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown)
            break;
        OnPointer.Raise(PointerEvent{EPointerPhase::Dragged, Vec2(event.motion.x, event.motion.y),
                                     PointerEvent::kMousePointer});
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const EPointerPhase phase = event.type == SDL_FINGERDOWN   ? EPointerPhase::Pressed
                                    : event.type == SDL_FINGERUP ? EPointerPhase::Released
                                                                 : EPointerPhase::Dragged;
        // SDL gives finger positions as fractions of the window, so 0.5 across 1280 points becomes
        // 640, the same units as the mouse events.
        OnPointer.Raise(PointerEvent{phase, Vec2(event.tfinger.x, event.tfinger.y) * SizeInPoints(),
                                     static_cast<std::int64_t>(event.tfinger.fingerId)});
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // Here which is a device index, good for opening; on removal it is an instance id, hence
        // the search through the open controllers below. A controller that fails to open is not
        // stored.
        if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which))
            controllers.push_back(controller);
        break;
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto gone = std::find_if(controllers.begin(), controllers.end(), [&](SDL_GameController* controller) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == event.cdevice.which;
        });
        if (gone != controllers.end()) {
            SDL_GameControllerClose(*gone);
            controllers.erase(gone);
        }
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        // The raw range is lopsided: -32768 / 32767 falls just below -1, and the clamp brings it
        // back.
        OnControllerAxis.Raise(ControllerAxisEvent{AxisOf(event.caxis.axis),
                                                   std::clamp(event.caxis.value / 32767.0f, -1.0f, 1.0f)});
        break;
    default: break;
    }
}

} // namespace Engine
