#include "engine/window/ScreenMarker.h"

#include <algorithm>
#include <cmath>

namespace Engine {

ScreenMarker PlaceScreenMarker(glm::vec4 clip, Vec2 screen, ScreenInset inset)
{
    ScreenMarker marker;
    const Vec2 center = screen * 0.5f;
    // Room on each side of the centre, at least a point.
    const Vec2 low(std::max(1.0f, center.x - inset.left), std::max(1.0f, center.y - inset.top));
    const Vec2 high(std::max(1.0f, center.x - inset.right), std::max(1.0f, center.y - inset.bottom));
    const bool behind = clip.w <= 0;
    // Dividing by |w| keeps a point behind the eye on its own side, where dividing by w would mirror it; near
    // w = 0 a tiny w keeps the direction and sends the point far away.
    const float w = std::max(std::abs(clip.w), 1e-4f);
    const Vec2 ndc(clip.x / w, clip.y / w);
    const Vec2 point((ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y);
    const Vec2 offset = point - center;
    const float length = glm::length(offset);
    marker.direction = length > 1e-4f ? offset / length : Vec2(0, 1);
    const float roomX = offset.x < 0 ? low.x : high.x;
    const float roomY = offset.y < 0 ? low.y : high.y;
    if (!behind && std::abs(offset.x) <= roomX && std::abs(offset.y) <= roomY) {
        marker.onScreen = true;
        marker.position = point;
        return marker;
    }
    if (length <= 1e-4f) {
        marker.position = center + Vec2(0, high.y);
        return marker;
    }
    // Scale the offset down until it meets the inset border.
    const float sx = std::abs(offset.x) > 1e-4f ? roomX / std::abs(offset.x) : 1e9f;
    const float sy = std::abs(offset.y) > 1e-4f ? roomY / std::abs(offset.y) : 1e9f;
    marker.position = center + offset * std::min(sx, sy);
    return marker;
}

} // namespace Engine
