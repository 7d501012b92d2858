#pragma once

#include "engine/core/Math.h"

#include <string>
#include <string_view>

union SDL_Event;

namespace Engine {

class FrameTimes;
class JoystickInput;
class Slider;
class Window;

// The on-screen interface, drawn with Dear ImGui over the scene. One Hud at a time (the library's back ends are
// global). The window must outlive it. Between BeginFrame and EndFrame the drawing functions below may be
// called; they draw into the current panel.
class Hud {
public:
    explicit Hud(Window& window);
    ~Hud();
    Hud(const Hud&) = delete;
    Hud& operator=(const Hud&) = delete;

    void BeginFrame();
    // Draws the interface into the current framebuffer; swap afterwards.
    void EndFrame();

    // A TrueType font for all text, rasterised at the display's pixel density so that text stays sharp on
    // high-DPI screens. Call before the first BeginFrame. False (and the built-in font kept) when the file
    // cannot be read.
    bool UseFont(const std::string& path, float sizeInPoints);
    // Draws the text at this share of its size (a phone's small screen keeps the panels clear of each other).
    void SetTextScale(float factor);
    // Rounded, roomy widgets in bright colours, sized for a thumb.
    static void UseGameStyle();

    // The pointer is over the interface: a press there is the interface's, not the joystick's.
    static bool WantsPointer();

    // A borderless, see-through panel at a position in window points, as large as its content.
    static void BeginPanel(const char* id, Vec2 position);
    static void EndPanel();

    // Text with sprite tags, each drawn as a small coloured icon with the sprite's first letter.
    static void RichLabel(std::string_view text);
    static bool Button(const char* label);
    // A filled, rounded button of a size in window points.
    static bool BigButton(const char* label, Vec2 size, Rgba color);
    // A bar filled to fraction (0 to 1), centred on a point of the window, over the scene and under the panels.
    static void DrawBar(Vec2 center, Vec2 size, float fraction, Rgba fill);
    // True when the user moved it.
    static bool DrawSlider(const char* label, float& value, float min, float max);
    static bool DrawSlider(const char* label, Slider& slider);
    // Median simulation and render times of the recent frames.
    static void DrawFrameTimes(const FrameTimes& times);
    // The on-screen stick while a press lasts.
    static void DrawJoystick(const JoystickInput& joystick);
    // A stick's base and handle, in window points.
    static void DrawStick(Vec2 center, Vec2 handle, float radius);

private:
    void OnRawEvent(const SDL_Event& event);

    Window& window;
    float fontPixelScale = 1; // pixels per point the font was rasterised at
    float textScale = 1;
};

} // namespace Engine
