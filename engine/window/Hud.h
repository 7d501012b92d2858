#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>
#include <string_view>

union SDL_Event;

namespace Engine {

class FrameTimes;
struct ScreenMarker;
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
    // Rounded, roomy widgets in bright colours, sized for a thumb.
    static void UseGameStyle();

    // The pointer is over the interface: a press there is the interface's, not the joystick's.
    static bool WantsPointer();

    // A borderless, see-through panel at a position in window points, as large as its content.
    static void BeginPanel(const char* id, Vec2 position);
    // The open panel's text (and its icons) at this fraction of its size.
    static void ScalePanelText(float scale);
    // The panel's bottom-right corner, in window points, so that the next panel can keep clear of it.
    static Vec2 EndPanel();

    // Text with sprite tags, each drawn as its icon (HudIcons), or a coloured tile with the sprite's first letter
    // where there is none.
    static void RichLabel(std::string_view text);
    // Lines the player should read (a save that could not be used), wrapped in a panel across the screen's
    // top, above the other panels.
    static void DrawNotices(const std::vector<std::string>& lines, Vec2 screen);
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
    // Where to go: a bobbing chevron over a place on screen, or an icon on the border pointing towards one off it.
    static void DrawMarker(const ScreenMarker& marker, std::string_view icon, Rgba color);
    // A short message in a pill centred on a point, over everything, faded by alpha (0 to 1).
    static void DrawToast(Vec2 center, std::string_view text, Rgba color, float alpha);
    // A small pill centred on a point over the scene, under the panels; scale 0 hides it.
    static void DrawBadge(Vec2 center, std::string_view text, Rgba color, float scale);
    // Darkens the scene under the panels.
    static void DimScreen(Vec2 screen, float alpha);

private:
    void OnRawEvent(const SDL_Event& event);

    Window& window;
};

} // namespace Engine
