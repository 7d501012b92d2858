#pragma once

#include "engine/core/Math.h"

#include <string_view>

struct ImDrawList;

namespace Engine {

// The HUD's icons, drawn from shapes so that they scale to any size and any screen density. Names are the
// sprite names of rich text ("Corpse", "Grave", "Memorial", "Wagon", "Zombie").
class HudIcons {
public:
    // Draws the named icon into the square at min of side size; false (nothing drawn) for a name without one.
    static bool Draw(ImDrawList& draw, std::string_view name, Vec2 min, float size);
    static bool Has(std::string_view name);
};

} // namespace Engine
