#pragma once

#include "engine/core/Math.h"

#include <array>

namespace Engine {

struct RenderItem;

// The six planes of a view-projection's clip volume, for skipping shapes that cannot show. Plane normals point
// inwards; a point is inside when every plane's dot with (point, 1) is not negative.
class Frustum {
public:
    explicit Frustum(const glm::mat4& viewProjection);

    // False only when the sphere lies wholly outside one plane (it may still be outside near a corner).
    bool MayContain(Vec3 center, float radius) const;
    // A sphere around the item's shape wherever its placement puts it.
    static float BoundingRadius(const RenderItem& item);
    bool MayContain(const RenderItem& item) const;

private:
    std::array<glm::vec4, 6> planes;
};

} // namespace Engine
