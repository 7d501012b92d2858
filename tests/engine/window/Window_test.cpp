/*
 * Checks how a window translates SDL events into its own. The fixture opens a real window, empties
 * SDL's queue and subscribes to the window's events, each handler adding a line of text to a log.
 * A test then pushes made-up SDL events, calls PumpEvents once to have them handled in order, and
 * compares the whole log, so an extra, missing or misplaced event fails it.
 */
#include "engine/window/Window.h"

#include "support/Recorder.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>

using testing::ElementsAre;

namespace {

// Feeds SDL events as a platform would and records what the window makes of them.
class WindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "no display";
        auto opened = Engine::Window::Open({"Window test", 400, 200, false});
        if (!opened)
            GTEST_SKIP() << "no display: " << opened.error;
        window = std::move(opened.value);
        // Flushing drops just what is already queued, so the display's pending events have to be
        // pumped into the queue first.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // whatever the display said on opening
        auto& w = *window;
        using Engine::Delegate;
        w.OnQuit.Add(Delegate<>::Lambda(this, [this] { log.Add("quit"); }));
        w.OnFocusChanged.Add(Delegate<bool>::Lambda(this, [this](bool v) { log.Add("focus:" + std::to_string(v)); }));
        w.OnMinimizedChanged.Add(
            Delegate<bool>::Lambda(this, [this](bool v) { log.Add("minimized:" + std::to_string(v)); }));
        w.OnApplicationPause.Add(Delegate<bool>::Lambda(this, [this](bool v) { log.Add("pause:" + std::to_string(v)); }));
        w.OnKey.Add(Delegate<const Engine::KeyEvent&>::Lambda(this, [this](const Engine::KeyEvent& e) {
            log.Add(std::string("key:") + SDL_GetKeyName(e.key) + (e.pressed ? " down" : " up"));
        }));
        w.OnPointer.Add(Delegate<const Engine::PointerEvent&>::Lambda(this, [this](const Engine::PointerEvent& e) {
            // Indexed by the number of the phase, so the order here must follow the enumerators.
            const char* phase[] = {"pressed", "dragged", "released"};
            log.Add(std::string("pointer:") + phase[int(e.phase)] + " " + std::to_string(int(e.position.x)) + "," +
                    std::to_string(int(e.position.y)) + " #" + std::to_string(e.pointer));
        }));
        w.OnControllerAxis.Add(
            Delegate<const Engine::ControllerAxisEvent&>::Lambda(this, [this](const Engine::ControllerAxisEvent& e) {
                log.Add("axis:" + std::to_string(int(e.axis)) + " " + std::to_string(e.value));
            }));
    }

    // SDL copies the event into its queue, so passing the address of a parameter is fine.
    void Push(SDL_Event event) { SDL_PushEvent(&event); }
    void WindowEvent(SDL_WindowEventID id)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        Push(e);
    }
    void Mouse(Uint32 type, int x, int y, Uint32 which = 0)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            // The button state says left is held in every motion, even one sent before a press;
            // the window therefore has to go by the presses it has seen to tell a drag from a
            // plain move.
            e.motion = {type, 0, 0, which, SDL_BUTTON_LMASK, x, y, 0, 0};
        } else {
            e.button.type = type;
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }

    std::unique_ptr<Engine::Window> window;
    Testing::Recorder log;
};

} // namespace

TEST_F(WindowFixture, FocusAndMinimisePauseOnceAndResumeWhenBothAreBack)
{
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // Already paused by the lost focus, so minimising logs its own change but no second pause.
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    // Focus is still away, so the pause lasts until FOCUS_GAINED.
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); // repeated: no change, nothing raised
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    window->PumpEvents();
    EXPECT_THAT(log.entries, ElementsAre("focus:0", "pause:1", "minimized:1", "minimized:0", "focus:1", "pause:0",
                                         "quit"));
    EXPECT_TRUE(window->QuitRequested());
    EXPECT_FALSE(window->Paused());
}

TEST_F(WindowFixture, MouseAndFingersBecomePointerEventsInWindowPoints)
{
    Mouse(SDL_MOUSEMOTION, 5, 5); // no button held: not a drag
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    Mouse(SDL_MOUSEMOTION, 30, 25);
    Mouse(SDL_MOUSEBUTTONUP, 30, 25);
    Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID); // SDL's copy of a touch: the finger event counts
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 4;
    // SDL gives finger positions as fractions of the window: 0.5 and 0.25 become half its width
    // and a quarter of its height, or 200,50 at 400x200.
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    Push(finger);
    SDL_Event key{};
    // The event's state field stays 0, which is SDL_RELEASED, so the expected "down" has to come
    // from the type.
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_w;
    Push(key);
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // The lowest raw value must give exactly -1: dividing by 32767 without a clamp would log
    // -1.000031.
    axis.caxis.value = -32768;
    Push(axis);
    window->PumpEvents();
    // Asked of the window, since the display may not have granted the 400x200 requested.
    const Engine::Vec2 size = window->SizeInPoints();
    EXPECT_THAT(log.entries,
                ElementsAre("pointer:pressed 10,20 #-1", "pointer:dragged 30,25 #-1", "pointer:released 30,25 #-1",
                            "pointer:pressed " + std::to_string(int(size.x / 2)) + "," +
                                std::to_string(int(size.y / 4)) + " #4",
                            "key:W down", "axis:1 -1.000000"));
}
