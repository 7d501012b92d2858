#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace Engine {

enum class EColliderShape { Sphere, Box, Capsule };

// A trigger volume on a node, kept in the scene's physics world. Every component on the two nodes of an
// overlap hears contact enter, stay and exit with the other collider.
class Collider : public Component {
public:
    EColliderShape shape = EColliderShape::Sphere;
    Vec3 center{0};
    float radius = 0.5f;       // sphere, capsule
    Vec3 size{1};              // box
    float height = 2.0f;       // capsule, along its direction
    int direction = 1;         // capsule axis: 0 x, 1 y, 2 z
    bool isTrigger = true;
};

} // namespace Engine
