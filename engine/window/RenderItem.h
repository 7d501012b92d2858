#pragma once

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace Engine {

class Scene;

// What the renderer draws for one mesh component this frame. Gathered fresh every frame, never kept.
struct RenderItem {
    EMeshShape shape = EMeshShape::Box;
    Vec3 size{1};
    Rgba color{1, 1, 1, 1};
    // Node placement times the shape's size: the unit shape goes straight through it.
    glm::mat4 world{1};
    // Characters (anything drawn as a standing capsule) get a blob shadow at their feet.
    bool character = false;
};

// Every mesh component of an active node, in scene order. Only reads the scene. out is cleared first.
void GatherRenderItems(const Scene& scene, std::vector<RenderItem>& out);

} // namespace Engine
