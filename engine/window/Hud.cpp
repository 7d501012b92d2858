#include <epoxy/gl.h>

#include "engine/window/Hud.h"

#include "engine/ui/Slider.h"
#include "engine/window/FrameTimes.h"
#include "engine/window/JoystickInput.h"
#include "engine/window/RichText.h"
#include "engine/window/Window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <cstdio>
#include <functional>
#include <imgui.h>
#include <string>

namespace Engine {

namespace {

// Bright, distinct icon colours; a sprite keeps its colour from frame to frame.
constexpr ImU32 kIconColors[] = {IM_COL32(235, 87, 87, 255),  IM_COL32(242, 153, 74, 255),
                                 IM_COL32(111, 207, 151, 255), IM_COL32(86, 204, 242, 255),
                                 IM_COL32(187, 107, 217, 255), IM_COL32(242, 201, 76, 255)};

ImU32 IconColor(std::string_view name)
{
    return kIconColors[std::hash<std::string_view>{}(name) % (sizeof kIconColors / sizeof kIconColors[0])];
}

void SpriteIcon(const RichText::Run& sprite)
{
    const float size = ImGui::GetTextLineHeight();
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + size, min.y + size);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(min, max, IconColor(sprite.text), size * 0.25f);
    const char letter[2] = {sprite.text.front(), 0};
    const ImVec2 letterSize = ImGui::CalcTextSize(letter);
    draw->AddText(ImVec2(min.x + (size - letterSize.x) / 2, min.y + (size - letterSize.y) / 2),
                  IM_COL32(25, 25, 35, 255), letter);
    ImGui::Dummy(ImVec2(size, size));
}

} // namespace

Hud::Hud(Window& window) : window(window)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr; // no imgui.ini next to the game
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window.NativeWindow(), window.NativeContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    window.OnRawEvent.Add<&Hud::OnRawEvent>(this);
}

Hud::~Hud()
{
    window.OnRawEvent.Remove<&Hud::OnRawEvent>(this);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void Hud::OnRawEvent(const SDL_Event& event) { ImGui_ImplSDL2_ProcessEvent(&event); }

void Hud::BeginFrame()
{
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void Hud::EndFrame()
{
    ImGui::Render();
    glViewport(0, 0, window.DrawableWidth(), window.DrawableHeight());
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool Hud::WantsPointer() { return ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse; }

void Hud::BeginPanel(const char* id, Vec2 position)
{
    ImGui::SetNextWindowPos(ImVec2(position.x, position.y));
    ImGui::SetNextWindowBgAlpha(0.35f);
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
}

void Hud::EndPanel() { ImGui::End(); }

void Hud::RichLabel(std::string_view text)
{
    const auto runs = RichText::Parse(text);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i > 0)
            ImGui::SameLine(0, runs[i - 1].sprite ? 3.0f : 0.0f);
        if (runs[i].sprite)
            SpriteIcon(runs[i]);
        else
            ImGui::TextUnformatted(runs[i].text.data(), runs[i].text.data() + runs[i].text.size());
    }
    if (runs.empty())
        ImGui::NewLine();
}

bool Hud::Button(const char* label) { return ImGui::Button(label); }

bool Hud::DrawSlider(const char* label, float& value, float min, float max)
{
    return ImGui::SliderFloat(label, &value, min, max, "%.2f");
}

bool Hud::DrawSlider(const char* label, Slider& slider)
{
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
    if (!joystick.StickShown())
        return;
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    const Vec2 center = joystick.StickCenter(), handle = joystick.StickHandle();
    const float radius = joystick.StickRadius();
    draw->AddCircleFilled(ImVec2(center.x, center.y), radius, IM_COL32(255, 255, 255, 50), 48);
    draw->AddCircle(ImVec2(center.x, center.y), radius, IM_COL32(255, 255, 255, 140), 48, 3);
    draw->AddCircleFilled(ImVec2(handle.x, handle.y), radius * 0.42f, IM_COL32(255, 255, 255, 170), 32);
}

} // namespace Engine
