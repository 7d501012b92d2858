/*
 * Lays out two centred ImGui cards: a result card with a restart button over a dimmed scene, and
 * an objective card that takes no input. Both take their width from the window, less a margin, let
 * their height follow the content, and share the window flags and the centring helper. They keep
 * no state of their own between frames, and each undoes the style changes it pushes.
 */
#include "engine/window/EndScreen.h"

#include "engine/window/HudIcons.h"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace Engine::EndScreen {

namespace {

constexpr ImGuiWindowFlags kCard = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;

// Measures at the current font scale, so set the scale before calling. Text wider than the card
// starts at the left padding rather than at a negative position; in a 420-point card, text 120
// wide starts at 150.
void Centered(std::string_view text, float width)
{
    const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    ImGui::SetCursorPosX(std::max(ImGui::GetStyle().WindowPadding.x, (width - size.x) / 2));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

// The HUD's colours: its panels' navy, its toasts' warm orange.
const ImVec4 kCardColor{0.10f, 0.12f, 0.22f, 0.94f};
const ImVec4 kScoreColor{1.0f, 0.80f, 0.32f, 1};
const ImVec4 kBestColor{0.98f, 0.62f, 0.18f, 1};
constexpr float kIconSize = 64;
constexpr float kSmallObjectiveWidth = 480; // window points
constexpr float kSmallObjectiveScale = 0.85f;

void CenteredIcon(std::string_view name, float width)
{
    ImGui::SetCursorPosX((width - kIconSize) / 2);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 center(min.x + kIconSize / 2, min.y + kIconSize / 2);
    // The disc's radius is 64 * 0.62, about 39.7 points, so it reaches nearly 8 beyond the icon's
    // box on each side.
    draw->AddCircleFilled(center, kIconSize * 0.62f, IM_COL32(255, 255, 255, 235), 40);
    HudIcons::Draw(*draw, name, Vec2(min.x + kIconSize * 0.1f, min.y + kIconSize * 0.1f), kIconSize * 0.8f);
    // Draw-list shapes do not move the layout cursor; the dummy item reserves their place, so that
    // the title lands below.
    ImGui::Dummy(ImVec2(kIconSize, kIconSize));
}

} // namespace

bool Draw(Vec2 screen, const EndScreenText& text)
{
    // The background list lies behind all windows, so the card itself is not dimmed.
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(screen.x, screen.y), IM_COL32(10, 12, 24, 140));
    // Leaves 16 points at either side of a narrow window: 360 wide gives a card of 328.
    const float width = std::min(420.0f, screen.x - 32);
    ImGui::SetNextWindowPos(ImVec2(screen.x / 2, screen.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(width, 0));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, kCardColor);
    // Begin reads the padding, so it is pushed before and popped only after End.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18, 18));
    ImGui::Begin("End", nullptr, kCard);
    if (HudIcons::Has(text.icon))
        CenteredIcon(text.icon, width);
    ImGui::SetWindowFontScale(1.3f);
    Centered(text.title, width);
    ImGui::SetWindowFontScale(1.0f);
    ImGui::Spacing();
    Centered(text.detail, width);
    ImGui::Spacing();
    ImGui::SetWindowFontScale(1.6f);
    ImGui::PushStyleColor(ImGuiCol_Text, kScoreColor);
    Centered("Score " + std::to_string(text.score), width);
    ImGui::PopStyleColor();
    ImGui::SetWindowFontScale(1.0f);
    if (text.newBest)
        ImGui::PushStyleColor(ImGuiCol_Text, kBestColor);
    Centered(text.newBest ? "A new best score!" : "Best " + std::to_string(text.best), width);
    if (text.newBest)
        ImGui::PopStyleColor();
    ImGui::Spacing();
    const float button = std::min(220.0f, width - 40);
    ImGui::SetCursorPosX((width - button) / 2);
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.30f, 0.72f, 0.36f, 1));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.38f, 0.80f, 0.44f, 1));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.24f, 0.62f, 0.30f, 1));
    const bool pressed = ImGui::Button(kRestartLabel, ImVec2(button, 64));
    ImGui::PopStyleColor(3);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    Centered("or press R", width);
    ImGui::PopStyleColor();
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    return pressed;
}

void DrawObjective(Vec2 screen, std::string_view title, std::string_view text, float alpha, float top)
{
    if (alpha <= 0)
        return;
    const float width = std::min(560.0f, screen.x - 32);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::min(alpha, 1.0f));
    // A top of 0 or more pins the upper edge there; otherwise the card is centred 22% of the way
    // down the window.
    if (top >= 0)
        ImGui::SetNextWindowPos(ImVec2(screen.x / 2, top), ImGuiCond_Always, ImVec2(0.5f, 0));
    else
        ImGui::SetNextWindowPos(ImVec2(screen.x / 2, screen.y * 0.22f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(width, 0));
    ImGui::SetNextWindowBgAlpha(0.75f);
    ImGui::Begin("Objective", nullptr, kCard | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing);
    // A phone's narrow card would otherwise run far down over the yard.
    const float scale = screen.x < kSmallObjectiveWidth ? kSmallObjectiveScale : 1.0f;
    // On a small window the title gets 1.2 * 0.85 = 1.02 and the text 0.85.
    ImGui::SetWindowFontScale(1.2f * scale);
    Centered(title, width);
    ImGui::SetWindowFontScale(scale);
    ImGui::PushTextWrapPos(width - ImGui::GetStyle().WindowPadding.x);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::End();
    ImGui::PopStyleVar();
}

} // namespace Engine::EndScreen
