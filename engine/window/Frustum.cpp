#include "engine/window/Frustum.h"

#include "engine/window/RenderItem.h"

#include <glm/geometric.hpp>

namespace Engine {

Frustum::Frustum(const glm::mat4& m)
{
    // Rows of the matrix added to and taken from its last row (Gribb and Hartmann).
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (glm::vec4& plane : planes) {
        const float length = glm::length(Vec3(plane));
        if (length > 0)
            plane /= length;
    }
}

bool Frustum::MayContain(Vec3 center, float radius) const
{
    for (const glm::vec4& plane : planes)
        if (glm::dot(Vec3(plane), center) + plane.w < -radius)
            return false;
    return true;
}

float Frustum::BoundingRadius(const RenderItem& item)
{
    // Every unit shape fits within one unit of its centre along each of its axes (the capsule's ends included),
    // so the sum of the axes' lengths bounds it under any rotation and shear.
    return glm::length(Vec3(item.world[0])) + glm::length(Vec3(item.world[1])) + glm::length(Vec3(item.world[2]));
}

bool Frustum::MayContain(const RenderItem& item) const { return MayContain(Vec3(item.world[3]), BoundingRadius(item)); }

} // namespace Engine
