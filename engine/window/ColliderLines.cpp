/*
 * Turns the colliders of a scene into coloured line segments. A depth-first walk from the roots
 * picks colliders out of active nodes, works out each shape's world axes, centre and scaled size,
 * and builds the outline from straight edges and polygonal circles. Nothing is kept between calls:
 * segments go straight onto the caller's list, which is not cleared first.
 */
#include "engine/window/ColliderLines.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

namespace {

constexpr int kCircleSegments = 24;

// Both axes must be perpendicular unit vectors, or the ring comes out skewed or in the wrong size.
void Circle(Vec3 center, Vec3 axisA, Vec3 axisB, float radius, Rgba color, std::vector<DebugLine>& out)
{
    auto at = [&](int segment) {
        // Each step turns 15 degrees: segment 6 is at 90 degrees, on axisB, and segment 24 is back
        // at the start, closing the ring.
        const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(segment) / kCircleSegments;
        return center + (axisA * std::cos(angle) + axisB * std::sin(angle)) * radius;
    };
    for (int s = 0; s < kCircleSegments; ++s)
        out.push_back({at(s), at(s + 1), color});
}

void Outline(const Collider& collider, Rgba color, std::vector<DebugLine>& out)
{
    const Node& node = collider.GetNode();
    const Vec3 scale = glm::abs(node.LossyScale());
    const Vec3 center = node.TransformPoint(collider.center);
    const Quat rotation = node.Rotation();
    const Vec3 axes[3] = {rotation * Math::Right, rotation * Math::Up, rotation * Math::Forward};
    switch (collider.shape) {
    case EColliderShape::Sphere: {
        // A sphere stays round under uneven scale by taking the largest: radius 0.5 at scale (1,
        // 3, 2) gives 1.5.
        const float radius = std::abs(collider.radius) * std::max({scale.x, scale.y, scale.z});
        for (int i = 0; i < 3; ++i)
            Circle(center, axes[i], axes[(i + 1) % 3], radius, color, out);
        break;
    }
    case EColliderShape::Box: {
        const Vec3 half = glm::abs(collider.size) * scale * 0.5f;
        auto corner = [&](int x, int y, int z) {
            return center + axes[0] * (x ? half.x : -half.x) + axes[1] * (y ? half.y : -half.y) +
                   axes[2] * (z ? half.z : -half.z);
        };
        // Each pass adds one edge along each axis, so four passes give twelve.
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                out.push_back({corner(0, a, b), corner(1, a, b), color});
                out.push_back({corner(a, 0, b), corner(a, 1, b), color});
                out.push_back({corner(a, b, 0), corner(a, b, 1), color});
            }
        break;
    }
    case EColliderShape::Capsule: {
        // Keeps a bad direction from indexing outside the axes.
        const int axis = std::clamp(collider.direction, 0, 2);
        const Vec3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
        const float radius = std::abs(collider.radius) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        // The height includes both caps: height 3 and radius 0.5 at scale 1 leave a half of 1.
        // Below two radii it stops at 0 and the end circles coincide.
        const float half = std::max(0.0f, std::abs(collider.height) * scale[axis] - 2 * radius) / 2;
        const Vec3 top = center + axes[axis] * half, bottom = center - axes[axis] * half;
        Circle(top, u, v, radius, color, out);
        Circle(bottom, u, v, radius, color, out);
        for (const Vec3 side : {u, -u, v, -v})
            out.push_back({top + side * radius, bottom + side * radius, color});
        // The caps' outlines through the axis, so that the ends read as round.
        Circle(top, u, axes[axis], radius, color, out);
        Circle(bottom, u, axes[axis], radius, color, out);
        break;
    }
    }
}

void Gather(const Node& node, Rgba color, std::vector<DebugLine>& out)
{
    // An inactive node hides its whole subtree, so its children are not visited either.
    if (!node.ActiveSelf())
        return;
    for (std::size_t i = 0; i < node.ComponentCount(); ++i)
        if (const auto* collider = dynamic_cast<const Collider*>(&node.ComponentAt(i));
            collider && collider->InWorld())
            Outline(*collider, color, out);
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        Gather(node.Child(i), color, out);
}

} // namespace

void GatherColliderLines(const Scene& scene, Rgba color, std::vector<DebugLine>& out)
{
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        Gather(scene.Root(i), color, out);
}

} // namespace Engine
