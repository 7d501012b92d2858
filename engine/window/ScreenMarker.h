#pragma once

#include "engine/core/Math.h"

namespace Engine {

// Where a marker for a point of the world stands on screen: on the point itself while it shows, else on the
// border of the screen inset by margins (clear of the panels), along the line from the screen's centre towards
// it, pointing that way.
struct ScreenMarker {
    bool onScreen = false;
    Vec2 position{0};  // window points
    Vec2 direction{0}; // unit, from the centre towards the point, screen y down
};

struct ScreenInset {
    float left = 0, top = 0, right = 0, bottom = 0; // window points
};

// clip is the point in clip space (view-projection times the world point); screen is the window's size in points.
// A point behind the eye is always off screen, on the side it lies to. Margins that leave no room, or leave the
// centre outside, are shrunk towards the centre.
ScreenMarker PlaceScreenMarker(glm::vec4 clip, Vec2 screen, ScreenInset inset);

} // namespace Engine
