/*
 * Checks the generated meshes for their vertex count, size, flat normals and outward direction,
 * using one table of shapes and one loop over their triangles. The meshes are plain triangle
 * lists, three vertices to a face with none shared. They are centred on the origin, which both the
 * bounds and the outward check rely on.
 */
#include "engine/window/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

using Engine::MeshBuilder;
using Engine::MeshVertex;
using Engine::Vec3;

namespace {

// One row of the table: a finished mesh and what is expected of it. The count is of vertices,
// three for each triangle.
struct ShapeCase {
    std::string name;
    std::vector<MeshVertex> mesh;
    std::size_t vertices;
    Vec3 extent; // half size of the bounding box
};

} // namespace

TEST(MeshBuilder, ShapesHaveTheirFaceCountFitTheirSizeAndFaceOutwards)
{
    const int s = MeshBuilder::kSegments;
    // The cylinder has 2s triangles in its wall and s in each end, 4s in all. The capsule adds a
    // wall of 2s to its round bands. The short one is lower than its diameter of 1, so it loses
    // the wall and becomes a sphere of radius 0.5.
    const std::vector<ShapeCase> cases = {
        {"box", MeshBuilder::Box({2, 4, 6}), 36, {1, 2, 3}},
        {"plane", MeshBuilder::Plane(10, 4), 6, {5, 0, 2}},
        // Pole bands are fans of triangles, the other bands quads.
        {"sphere", MeshBuilder::Sphere(2), std::size_t(3 * (2 * s + (MeshBuilder::kSphereRings - 2) * 2 * s)),
         {1, 1, 1}},
        {"cylinder", MeshBuilder::Cylinder(1, 3), std::size_t(3 * 4 * s), {0.5f, 1.5f, 0.5f}},
        {"capsule", MeshBuilder::Capsule(1, 3),
         std::size_t(3 * (2 * s + (2 * MeshBuilder::kCapRings - 2) * 2 * s + 2 * s)), {0.5f, 1.5f, 0.5f}},
        {"short capsule", MeshBuilder::Capsule(1, 0.5f),
         std::size_t(3 * (2 * s + (2 * MeshBuilder::kCapRings - 2) * 2 * s)), {0.5f, 0.5f, 0.5f}},
    };
    for (const ShapeCase& shape : cases) {
        SCOPED_TRACE(shape.name);
        ASSERT_EQ(shape.mesh.size(), shape.vertices);
        // Inverted bounds, so that the first vertex replaces both.
        Vec3 low(1e9f), high(-1e9f);
        for (std::size_t i = 0; i < shape.mesh.size(); i += 3) {
            const MeshVertex &a = shape.mesh[i], &b = shape.mesh[i + 1], &c = shape.mesh[i + 2];
            // Flat shading: the three corners share the face's own normal, of unit length.
            EXPECT_EQ(a.normal, b.normal);
            EXPECT_EQ(a.normal, c.normal);
            EXPECT_NEAR(glm::length(a.normal), 1.0f, 1e-5f);
            const Vec3 across = glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
            // The absolute value accepts either winding order; the side the normal points to is
            // checked separately below.
            EXPECT_NEAR(std::abs(glm::dot(a.normal, across)), 1, 1e-3f) << "the normal does not stand on the face";
            const Vec3 centroid = (a.position + b.position + c.position) / 3.0f;
            // Works because these shapes are convex around the origin: a face's outward normal
            // never points back towards it. Zero has to pass, since the plane goes through the
            // origin itself.
            EXPECT_GE(glm::dot(a.normal, centroid), 0) << "face " << i / 3 << " looks inwards";
            for (const MeshVertex* v : {&a, &b, &c}) {
                low = glm::min(low, v->position);
                high = glm::max(high, v->position);
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(high[axis], shape.extent[axis], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(low[axis], -shape.extent[axis], 1e-5f) << "axis " << axis;
        }
    }
}

TEST(MeshBuilder, PlaneFacesUp)
{
    // The outward check above gives 0 for a plane through the origin whichever way it faces, so
    // its direction needs this test.
    for (const MeshVertex& v : MeshBuilder::Plane(1, 1))
        EXPECT_EQ(v.normal, Vec3(0, 1, 0));
}
