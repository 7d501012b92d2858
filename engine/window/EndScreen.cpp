#include "engine/window/EndScreen.h"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace Engine::EndScreen {

namespace {

constexpr ImGuiWindowFlags kCard = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;

void Centered(std::string_view text, float width)
{
    const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    ImGui::SetCursorPosX(std::max(ImGui::GetStyle().WindowPadding.x, (width - size.x) / 2));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

} // namespace

bool Draw(Vec2 screen, const EndScreenText& text)
{
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(screen.x, screen.y), IM_COL32(10, 12, 24, 140));
    const float width = std::min(420.0f, screen.x - 32);
    ImGui::SetNextWindowPos(ImVec2(screen.x / 2, screen.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(width, 0));
    ImGui::SetNextWindowBgAlpha(0.88f);
    ImGui::Begin("End", nullptr, kCard);
    ImGui::SetWindowFontScale(1.3f);
    Centered(text.title, width);
    ImGui::SetWindowFontScale(1.0f);
    ImGui::Spacing();
    Centered(text.detail, width);
    ImGui::Spacing();
    ImGui::SetWindowFontScale(1.6f);
    Centered("Score " + std::to_string(text.score), width);
    ImGui::SetWindowFontScale(1.0f);
    Centered(text.newBest ? "A new best score!" : "Best " + std::to_string(text.best), width);
    ImGui::Spacing();
    const float button = std::min(220.0f, width - 40);
    ImGui::SetCursorPosX((width - button) / 2);
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.30f, 0.72f, 0.36f, 1));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.38f, 0.80f, 0.44f, 1));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.24f, 0.62f, 0.30f, 1));
    const bool pressed = ImGui::Button(kRestartLabel, ImVec2(button, 64));
    ImGui::PopStyleColor(3);
    Centered("or press R", width);
    ImGui::End();
    return pressed;
}

void DrawObjective(Vec2 screen, std::string_view title, std::string_view text, float alpha)
{
    if (alpha <= 0)
        return;
    const float width = std::min(560.0f, screen.x - 32);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::min(alpha, 1.0f));
    ImGui::SetNextWindowPos(ImVec2(screen.x / 2, screen.y * 0.22f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(width, 0));
    ImGui::SetNextWindowBgAlpha(0.75f);
    ImGui::Begin("Objective", nullptr, kCard | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::SetWindowFontScale(1.2f);
    Centered(title, width);
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PushTextWrapPos(width - ImGui::GetStyle().WindowPadding.x);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::End();
    ImGui::PopStyleVar();
}

} // namespace Engine::EndScreen
