/*
 * Collects debug lines in call order while drawing is enabled.
 */
#include "engine/debug/DebugDraw.h"

namespace Engine {

void DebugDraw::Line(Vec3 start, Vec3 end, Rgba color)
{
    if (enabled)
        lines.push_back({start, end, color});
}

} // namespace Engine
