#pragma once

#include "engine/core/Math.h"

#include <string_view>

namespace Engine {

// What the end of a run shows: a title, the run's score, the best score and a line under them.
struct EndScreenText {
    std::string_view title;    // "Dawn: the shift is done"
    std::string_view detail;   // "14 corpses buried, 2 graves filled"
    long long score = 0;
    long long best = 0;
    bool newBest = false;
    std::string_view icon = "Grave"; // the HUD's icon over the title (HudIcons)
};

// The screens around a run, drawn with the Hud between its BeginFrame and EndFrame. Positions are in window
// points; both lay out in portrait and in landscape windows.
namespace EndScreen {

inline constexpr const char* kRestartLabel = "Restart";

// A card in the middle of the window over a dimmed scene, with the Restart button. True on the frame the button is
// pressed.
bool Draw(Vec2 screen, const EndScreenText& text);
// The objective of a run, near the top of the window, or with its top edge at top (window points) when that is
// not negative; alpha from 0 (hidden) to 1.
void DrawObjective(Vec2 screen, std::string_view title, std::string_view text, float alpha, float top = -1);

} // namespace EndScreen
} // namespace Engine
