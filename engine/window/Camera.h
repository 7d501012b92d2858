#pragma once

#include "engine/core/Math.h"

namespace Engine {

class Node;

// A perspective view from a node: it looks along the node's forward (+z) with the node's up on screen. The
// node is read each frame, never kept.
struct Camera {
    float fieldOfView = 60; // vertical, degrees
    float nearPlane = 0.1f;
    float farPlane = 500;
    // A window narrower than this (degrees, horizontal; a phone held upright) moves the eye back along its view
    // until the ground it looks at spans this wide, instead of cropping the sides. 0: never.
    float minHorizontalFieldOfView = 0;

    // World to OpenGL clip space; the scene's left-handed axes are mirrored into OpenGL's right-handed ones.
    glm::mat4 ViewProjection(const Node& node, float aspect) const;
    glm::mat4 View(const Node& node) const;
    glm::mat4 View(const Node& node, float aspect) const;
    glm::mat4 Projection(float aspect) const;
    // Where the eye stands for a window of this aspect: the node's position, or behind it for a narrow window.
    Vec3 Eye(const Node& node, float aspect) const;
};

} // namespace Engine
