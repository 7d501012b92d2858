/*
 * Wraps one ImGui context and its SDL and OpenGL back ends. Window events flow into the SDL back
 * end, BeginFrame opens a frame, the drawing functions fill it and EndFrame sends the result to
 * OpenGL. Widgets go into the panel opened last, between BeginPanel and EndPanel, while bars,
 * sticks, markers, badges and toasts are painted straight onto the screen-wide background or
 * foreground lists and need no panel. Style, font and input state belong to the ImGui context, so
 * the static functions act on whichever context is current.
 */
#include "engine/window/Hud.h"

#include "engine/ui/Slider.h"
#include "engine/window/FrameTimes.h"
#include "engine/window/Gl.h"
#include "engine/window/HudIcons.h"
#include "engine/window/JoystickInput.h"
#include "engine/window/RichText.h"
#include "engine/window/ScreenMarker.h"
#include "engine/window/Window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <imgui.h>
#include <string>

namespace Engine {

namespace {

// Bright, distinct icon colours; a sprite keeps its colour from frame to frame.
constexpr ImU32 kIconColors[] = {IM_COL32(235, 87, 87, 255),  IM_COL32(242, 153, 74, 255),
                                 IM_COL32(111, 207, 151, 255), IM_COL32(86, 204, 242, 255),
                                 IM_COL32(187, 107, 217, 255), IM_COL32(242, 201, 76, 255)};

ImU32 ToColor(Rgba color)
{
    return ImGui::ColorConvertFloat4ToU32(ImVec4(color.r, color.g, color.b, color.a));
}

// The hash picks one of six colours, so the same name gets the same colour for the whole run, and
// two names may share one.
ImU32 IconColor(std::string_view name)
{
    return kIconColors[std::hash<std::string_view>{}(name) % (sizeof kIconColors / sizeof kIconColors[0])];
}

// A sprite without an icon of its own is a coloured tile with its first letter.
void LetterTile(ImDrawList& draw, std::string_view name, ImVec2 min, float size)
{
    const ImVec2 max(min.x + size, min.y + size);
    draw.AddRectFilled(min, max, IconColor(name), size * 0.25f);
    const char letter[2] = {name.empty() ? '?' : name.front(), 0};
    const ImVec2 letterSize = ImGui::CalcTextSize(letter);
    draw.AddText(ImVec2(min.x + (size - letterSize.x) / 2, min.y + (size - letterSize.y) / 2), IM_COL32(25, 25, 35, 255),
                 letter);
}

void DrawIconAt(ImDrawList& draw, std::string_view name, ImVec2 min, float size)
{
    if (!HudIcons::Draw(draw, name, Vec2(min.x, min.y), size))
        LetterTile(draw, name, min, size);
}

void SpriteIcon(std::string_view name, float size)
{
    const ImVec2 min = ImGui::GetCursorScreenPos();
    DrawIconAt(*ImGui::GetWindowDrawList(), name, min, size);
    ImGui::Dummy(ImVec2(size, size));
}

// The icon is as tall as a text line, so ScalePanelText shrinks or grows it along with the words.
void SpriteIcon(const RichText::Run& sprite) { SpriteIcon(sprite.text, ImGui::GetTextLineHeight()); }

// A rounded pill with centred text, scaled about its centre; its text and shadow fade with its colour.
void Pill(ImDrawList& draw, ImVec2 center, std::string_view text, Rgba fill, float scale, float fontScale)
{
    if (scale <= 0.01f || fill.a <= 0.01f)
        return;
    const int alpha = static_cast<int>(std::clamp(fill.a, 0.0f, 1.0f) * 255);
    ImFont* font = ImGui::GetFont();
    const float fontSize = ImGui::GetFontSize() * fontScale * scale;
    const ImVec2 textSize = font->CalcTextSizeA(fontSize, 1e6f, 0, text.data(), text.data() + text.size());
    const ImVec2 pad(fontSize * 0.7f, fontSize * 0.3f);
    const ImVec2 min(center.x - textSize.x / 2 - pad.x, center.y - textSize.y / 2 - pad.y);
    const ImVec2 max(center.x + textSize.x / 2 + pad.x, center.y + textSize.y / 2 + pad.y);
    const float rounding = (max.y - min.y) / 2;
    // Painted first, so that the pill leaves only its lower right rim in view; a quarter of the
    // alpha keeps it faint, 63 of 255 at full strength.
    draw.AddRectFilled(ImVec2(min.x + 2, min.y + 3), ImVec2(max.x + 2, max.y + 3), IM_COL32(0, 0, 0, alpha / 4),
                       rounding);
    draw.AddRectFilled(min, max, ToColor(fill), rounding);
    draw.AddText(font, fontSize, ImVec2(center.x - textSize.x / 2, center.y - textSize.y / 2),
                 IM_COL32(255, 255, 255, alpha), text.data(), text.data() + text.size());
}

} // namespace

Hud::Hud(Window& window) : window(window)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr; // no imgui.ini next to the game
    ImGui::StyleColorsDark();
    // The back ends attach to the current ImGui context, so it is created before them; events are
    // subscribed to last, once there is something to receive them.
    ImGui_ImplSDL2_InitForOpenGL(window.NativeWindow(), window.NativeContext());
#ifdef __EMSCRIPTEN__
    ImGui_ImplOpenGL3_Init("#version 300 es");
#else
    ImGui_ImplOpenGL3_Init("#version 330 core");
#endif
    window.OnRawEvent.Add<&Hud::OnRawEvent>(this);
}

Hud::~Hud()
{
    // Takes down in reverse: events stop before the back end that handles them goes, and the
    // context outlives both back ends.
    window.OnRawEvent.Remove<&Hud::OnRawEvent>(this);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void Hud::OnRawEvent(const SDL_Event& event) { ImGui_ImplSDL2_ProcessEvent(&event); }

void Hud::BeginFrame()
{
    // The back ends go first: they supply the window size, time and input that ImGui::NewFrame
    // reads.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void Hud::EndFrame()
{
    // Closes the frame and builds the draw data that the back end submits below; panels must be
    // ended by now.
    ImGui::Render();
    glViewport(0, 0, window.DrawableWidth(), window.DrawableHeight());
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool Hud::UseFont(const std::string& path, float sizeInPoints)
{
    // The overload with an error code does not throw, so an unreadable path simply counts as no
    // file.
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return false;
    ImGuiIO& io = ImGui::GetIO();
    const float scale = std::max(1.0f, window.PixelScale());
    // At pixel scale 2 an 18-point font is rasterised at 36 pixels and then drawn at a global
    // scale of 0.5, 18 points again.
    ImFont* font = io.Fonts->AddFontFromFileTTF(path.c_str(), sizeInPoints * scale);
    if (!font)
        return false;
    io.FontDefault = font;
    // The font is drawn at pixel size; the interface is laid out in points.
    io.FontGlobalScale = 1.0f / scale;
    return true;
}

void Hud::UseGameStyle()
{
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 14;
    style.FrameRounding = 10;
    style.GrabRounding = 10;
    style.WindowBorderSize = 0;
    style.FrameBorderSize = 0;
    style.WindowPadding = ImVec2(14, 10);
    style.FramePadding = ImVec2(14, 8);
    style.ItemSpacing = ImVec2(10, 6);
    ImVec4* colors = style.Colors;
    colors[ImGuiCol_WindowBg] = ImVec4(0.10f, 0.12f, 0.22f, 0.70f);
    colors[ImGuiCol_Text] = ImVec4(1, 1, 1, 1);
    colors[ImGuiCol_TextDisabled] = ImVec4(0.78f, 0.82f, 0.9f, 1);
    colors[ImGuiCol_Button] = ImVec4(0.98f, 0.62f, 0.18f, 1);
    colors[ImGuiCol_ButtonHovered] = ImVec4(1.0f, 0.72f, 0.30f, 1);
    colors[ImGuiCol_ButtonActive] = ImVec4(0.90f, 0.50f, 0.10f, 1);
}

// Without a context, as before a Hud exists, the answer is false. ImGui works the flag out in
// NewFrame, so it reflects the latest frame begun.
bool Hud::WantsPointer() { return ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse; }

void Hud::BeginPanel(const char* id, Vec2 position)
{
    // The position and alpha apply to the next Begin only; the alpha replaces that of the style's
    // window colour, 0.70 under UseGameStyle.
    ImGui::SetNextWindowPos(ImVec2(position.x, position.y));
    ImGui::SetNextWindowBgAlpha(0.35f);
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
}

void Hud::ScalePanelText(float scale) { ImGui::SetWindowFontScale(scale); }

Vec2 Hud::EndPanel()
{
    // Read before End, while the panel is still the current window. An auto-sized window takes its
    // size from the content of the frame before, so the corner lags a change by a frame.
    const ImVec2 position = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    ImGui::End();
    return {position.x + size.x, position.y + size.y};
}

void Hud::DrawNotices(const std::vector<std::string>& lines, Vec2 screen)
{
    if (lines.empty())
        return;
    const float width = std::max(screen.x - 32, 100.0f);
    ImGui::SetNextWindowPos(ImVec2(16, 16));
    ImGui::SetNextWindowSize(ImVec2(width, 0));
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::Begin("Notices", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PushTextWrapPos(width - 16);
    for (const std::string& line : lines)
        ImGui::TextUnformatted(line.c_str());
    ImGui::PopTextWrapPos();
    ImGui::End();
}

void Hud::RichLabel(std::string_view text)
{
    const auto runs = RichText::Parse(text);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Joins the runs on one line without the style's item spacing: 3 points follow an icon,
        // none follow text.
        if (i > 0)
            ImGui::SameLine(0, runs[i - 1].sprite ? 3.0f : 0.0f);
        if (runs[i].sprite)
            SpriteIcon(runs[i]);
        else
            ImGui::TextUnformatted(runs[i].text.data(), runs[i].text.data() + runs[i].text.size());
    }
    // Empty text still takes up a line, so what follows does not move up.
    if (runs.empty())
        ImGui::NewLine();
}

bool Hud::Button(const char* label) { return ImGui::Button(label); }

bool Hud::BigButton(const char* label, Vec2 size, Rgba color)
{
    // Hovering adds 0.08 to each channel, capped at 1, and pressing takes 85%: a red of 0.95
    // becomes 1.0 and about 0.81.
    const Rgba hovered{std::min(1.0f, color.r + 0.08f), std::min(1.0f, color.g + 0.08f),
                       std::min(1.0f, color.b + 0.08f), color.a};
    ImGui::PushStyleColor(ImGuiCol_Button, ToColor(color));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ToColor(hovered));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ToColor({color.r * 0.85f, color.g * 0.85f, color.b * 0.85f, color.a}));
    const bool pressed = ImGui::Button(label, ImVec2(size.x, size.y));
    ImGui::PopStyleColor(3);
    return pressed;
}

void Hud::DrawBar(Vec2 center, Vec2 size, float fraction, Rgba fill)
{
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    const ImVec2 min(center.x - size.x / 2, center.y - size.y / 2), max(center.x + size.x / 2, center.y + size.y / 2);
    const float rounding = size.y / 2;
    draw->AddRectFilled(ImVec2(min.x - 2, min.y - 2), ImVec2(max.x + 2, max.y + 2), IM_COL32(20, 20, 30, 200),
                        rounding + 2);
    const float filled = std::clamp(fraction, 0.0f, 1.0f) * size.x;
    // A sliver is at least as wide as the bar is high, to hold its round ends: a 100 by 10 bar at
    // 0.04 shows 10 points, not 4. Zero shows nothing.
    if (filled > 0)
        draw->AddRectFilled(min, ImVec2(min.x + std::max(filled, size.y), max.y), ToColor(fill), rounding);
}

bool Hud::DrawSlider(const char* label, float& value, float min, float max)
{
    return ImGui::SliderFloat(label, &value, min, max, "%.2f");
}

bool Hud::DrawSlider(const char* label, Slider& slider)
{
    // Edits a copy and hands it to SetValue only after a move, so an untouched slider is not
    // written.
    float value = slider.Value();
    if (!DrawSlider(label, value, slider.MinValue(), slider.MaxValue()))
        return false;
    slider.SetValue(value);
    return true;
}

void Hud::DrawFrameTimes(const FrameTimes& times)
{
    ImGui::Text("simulation %.2f ms", times.MedianSimulationMs());
    ImGui::Text("render     %.2f ms", times.MedianRenderMs());
    ImGui::TextDisabled("median of %zu frames", times.Count());
}

void Hud::DrawJoystick(const JoystickInput& joystick)
{
    if (joystick.StickShown())
        DrawStick(joystick.StickCenter(), joystick.StickHandle(), joystick.StickRadius());
}

void Hud::DrawStick(Vec2 center, Vec2 handle, float radius)
{
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    draw->AddCircleFilled(ImVec2(center.x, center.y), radius, IM_COL32(255, 255, 255, 50), 48);
    draw->AddCircle(ImVec2(center.x, center.y), radius, IM_COL32(255, 255, 255, 140), 48, 3);
    draw->AddCircleFilled(ImVec2(handle.x, handle.y), radius * 0.42f, IM_COL32(255, 255, 255, 170), 32);
}

void Hud::DrawMarker(const ScreenMarker& marker, std::string_view icon, Rgba color)
{
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    const ImU32 fill = ToColor(color);
    const float radius = 24;
    if (marker.onScreen) {
        // A chevron bobbing over the place, pointing down at it.
        const float bob = 6 * std::sin(static_cast<float>(ImGui::GetTime()) * 5.0f);
        // The sine swings 6 points either way about every 1.26 seconds, so the tip stays 2 to 14
        // points above the place.
        const ImVec2 tip(marker.position.x, marker.position.y - 8 + bob);
        draw->AddTriangleFilled(ImVec2(tip.x - 16, tip.y - 20), ImVec2(tip.x + 16, tip.y - 20), tip,
                                IM_COL32(30, 26, 36, 200));
        draw->AddTriangleFilled(ImVec2(tip.x - 11, tip.y - 17), ImVec2(tip.x + 11, tip.y - 17),
                                ImVec2(tip.x, tip.y - 4), fill);
        return;
    }
    const ImVec2 center(marker.position.x, marker.position.y);
    // Taken as a unit vector: the distances below count in points only if it has length 1.
    const ImVec2 dir(marker.direction.x, marker.direction.y);
    const ImVec2 side(-dir.y, dir.x);
    const ImVec2 tip(center.x + dir.x * (radius + 16), center.y + dir.y * (radius + 16));
    const ImVec2 a(center.x + dir.x * (radius - 4) + side.x * 14, center.y + dir.y * (radius - 4) + side.y * 14);
    const ImVec2 b(center.x + dir.x * (radius - 4) - side.x * 14, center.y + dir.y * (radius - 4) - side.y * 14);
    // Drawn before the discs, which cover its base: the disc of radius 27 leaves 13 of the arrow's
    // 40 points showing.
    draw->AddTriangleFilled(a, b, tip, fill);
    draw->AddCircleFilled(ImVec2(center.x + 1, center.y + 3), radius + 3, IM_COL32(0, 0, 0, 60), 32);
    draw->AddCircleFilled(center, radius + 3, fill, 32);
    draw->AddCircleFilled(center, radius, IM_COL32(255, 255, 255, 235), 32);
    // An icon of 32.4 points has its corners about 22.9 from the centre, just inside the white
    // disc of 24.
    const float size = radius * 1.35f;
    DrawIconAt(*draw, icon, ImVec2(center.x - size / 2, center.y - size / 2), size);
}

void Hud::DrawToast(Vec2 center, std::string_view text, Rgba color, float alpha)
{
    // Multiplies the colour's own alpha, so 0.8 at a fade of 0.5 gives 0.4.
    const Rgba faded{color.r, color.g, color.b, color.a * std::clamp(alpha, 0.0f, 1.0f)};
    Pill(*ImGui::GetForegroundDrawList(), ImVec2(center.x, center.y), text, faded, 1, 1.1f);
}

void Hud::DrawBadge(Vec2 center, std::string_view text, Rgba color, float scale)
{
    Pill(*ImGui::GetBackgroundDrawList(), ImVec2(center.x, center.y), text, color, scale, 0.8f);
}

void Hud::DimScreen(Vec2 screen, float alpha)
{
    // Paints over what was put on the background list earlier in the frame, bars and markers
    // included, so call it before them to keep them bright.
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(screen.x, screen.y),
                                                  IM_COL32(10, 12, 30, static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255)));
}

} // namespace Engine
