#pragma once

#include "engine/core/Math.h"

namespace Engine {

class Node;

// A perspective view from a node: it looks along the node's forward (+z) with the node's up on screen. The
// node is read each frame, never kept.
struct Camera {
    float fieldOfView = 60; // degrees, vertical on a wide screen, horizontal on an upright one
    float nearPlane = 0.1f;
    float farPlane = 500;

    // World to OpenGL clip space; the scene's left-handed axes are mirrored into OpenGL's right-handed ones.
    glm::mat4 ViewProjection(const Node& node, float aspect) const;
    glm::mat4 View(const Node& node) const;
    glm::mat4 Projection(float aspect) const;
};

} // namespace Engine
