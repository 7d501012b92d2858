#pragma once

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace Engine {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

// Low-poly shapes as plain triangle lists, three vertices a face, each carrying its face's normal so that
// lighting comes out flat. Every shape is centred on the origin and fits a box of the given size.
class MeshBuilder {
public:
    static constexpr int kSegments = 12; // around the vertical axis
    static constexpr int kSphereRings = 8; // pole to pole
    static constexpr int kCapRings = 4; // per hemisphere of a capsule

    // Shape in a unit box (a capsule is 1 wide and 2 high, its usual proportions).
    static std::vector<MeshVertex> Build(EMeshShape shape);

    static std::vector<MeshVertex> Box(Vec3 size);
    static std::vector<MeshVertex> Sphere(float diameter);
    // Total height includes both hemispheres; a height below the diameter gives a sphere.
    static std::vector<MeshVertex> Capsule(float diameter, float height);
    static std::vector<MeshVertex> Cylinder(float diameter, float height);
    // Lies in the xz plane, facing +y.
    static std::vector<MeshVertex> Plane(float width, float depth);
};

} // namespace Engine
