#pragma once

#include "engine/debug/DebugDraw.h"

#include <vector>

namespace Engine {

class Scene;

// Outlines of every collider in the physics world, as debug lines: a sphere as three great circles, a box as its
// twelve edges, a capsule as its two end circles joined by four lines. Sized as the physics world sizes them.
// Only reads the scene; lines are appended to out.
void GatherColliderLines(const Scene& scene, Rgba color, std::vector<DebugLine>& out);

} // namespace Engine
