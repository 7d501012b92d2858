#include "engine/window/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>

namespace Engine {

namespace {

// Faces are given without caring for winding; the normal is turned to point away from the centre, which is
// right for every convex shape here.
void AddTriangle(std::vector<MeshVertex>& out, Vec3 a, Vec3 b, Vec3 c)
{
    Vec3 normal = glm::cross(b - a, c - a);
    const float length = glm::length(normal);
    normal = length > 0 ? normal / length : Math::Up; // a shape of size zero
    if (glm::dot(normal, (a + b + c) / 3.0f) < 0)
        normal = -normal;
    out.push_back({a, normal});
    out.push_back({b, normal});
    out.push_back({c, normal});
}

void AddQuad(std::vector<MeshVertex>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d)
{
    AddTriangle(out, a, b, c);
    AddTriangle(out, a, c, d);
}

Vec3 Around(float radius, int segment, float y)
{
    const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(segment) / MeshBuilder::kSegments;
    return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

// Latitude bands of a sphere of the given radius from one pole to the other, its two halves pulled apart by
// stretch and joined by a tube, so that a capsule is a stretched sphere.
void AddRoundBody(std::vector<MeshVertex>& out, float radius, float stretch, int ringsPerHalf)
{
    const int rings = ringsPerHalf * 2;
    auto point = [&](int ring, int segment, float shift) {
        const float polar = std::numbers::pi_v<float> * static_cast<float>(ring) / static_cast<float>(rings);
        // The poles are placed exactly so that no sliver faces appear there.
        const float ringRadius = ring == 0 || ring == rings ? 0 : radius * std::sin(polar);
        return Around(ringRadius, segment, radius * std::cos(polar) + shift);
    };
    for (int ring = 0; ring < rings; ++ring) {
        const float shift = ring < ringsPerHalf ? stretch / 2 : -stretch / 2;
        for (int s = 0; s < MeshBuilder::kSegments; ++s) {
            const Vec3 a = point(ring, s, shift), b = point(ring, s + 1, shift), c = point(ring + 1, s + 1, shift),
                       d = point(ring + 1, s, shift);
            if (ring == 0)
                AddTriangle(out, a, c, d);
            else if (ring == rings - 1)
                AddTriangle(out, a, b, c);
            else
                AddQuad(out, a, b, c, d);
        }
        if (ring == ringsPerHalf - 1 && stretch > 0)
            for (int s = 0; s < MeshBuilder::kSegments; ++s)
                AddQuad(out, Around(radius, s, stretch / 2), Around(radius, s + 1, stretch / 2),
                        Around(radius, s + 1, -stretch / 2), Around(radius, s, -stretch / 2));
    }
}

} // namespace

std::vector<MeshVertex> MeshBuilder::Build(EMeshShape shape)
{
    switch (shape) {
    case EMeshShape::Box: return Box(Vec3(1));
    case EMeshShape::Sphere: return Sphere(1);
    case EMeshShape::Capsule: return Capsule(1, 2);
    case EMeshShape::Cylinder: return Cylinder(1, 1);
    case EMeshShape::Plane: return Plane(1, 1);
    }
    return {};
}

std::vector<MeshVertex> MeshBuilder::Box(Vec3 size)
{
    std::vector<MeshVertex> out;
    out.reserve(36);
    const Vec3 h = size / 2.0f;
    auto corner = [&](int x, int y, int z) { return Vec3(x ? h.x : -h.x, y ? h.y : -h.y, z ? h.z : -h.z); };
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            Vec3 quad[4];
            const int us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
            for (int i = 0; i < 4; ++i) {
                int c[3];
                c[axis] = side;
                c[(axis + 1) % 3] = us[i];
                c[(axis + 2) % 3] = vs[i];
                quad[i] = corner(c[0], c[1], c[2]);
            }
            AddQuad(out, quad[0], quad[1], quad[2], quad[3]);
        }
    }
    return out;
}

std::vector<MeshVertex> MeshBuilder::Sphere(float diameter)
{
    std::vector<MeshVertex> out;
    AddRoundBody(out, diameter / 2, 0, kSphereRings / 2);
    return out;
}

std::vector<MeshVertex> MeshBuilder::Capsule(float diameter, float height)
{
    std::vector<MeshVertex> out;
    AddRoundBody(out, diameter / 2, std::max(0.0f, height - diameter), kCapRings);
    return out;
}

std::vector<MeshVertex> MeshBuilder::Cylinder(float diameter, float height)
{
    std::vector<MeshVertex> out;
    const float r = diameter / 2, top = height / 2;
    for (int s = 0; s < kSegments; ++s) {
        AddQuad(out, Around(r, s, top), Around(r, s + 1, top), Around(r, s + 1, -top), Around(r, s, -top));
        AddTriangle(out, Vec3(0, top, 0), Around(r, s, top), Around(r, s + 1, top));
        AddTriangle(out, Vec3(0, -top, 0), Around(r, s, -top), Around(r, s + 1, -top));
    }
    return out;
}

std::vector<MeshVertex> MeshBuilder::Plane(float width, float depth)
{
    const float x = width / 2, z = depth / 2;
    const Vec3 up = Math::Up;
    // A flat face through the centre: the outward rule cannot orient it, so it is written out.
    return {{{-x, 0, -z}, up}, {{x, 0, z}, up}, {{x, 0, -z}, up}, {{-x, 0, -z}, up}, {{-x, 0, z}, up}, {{x, 0, z}, up}};
}

} // namespace Engine
