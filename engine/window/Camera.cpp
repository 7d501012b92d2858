#include "engine/window/Camera.h"

#include "engine/scene/Node.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Engine {

glm::mat4 Camera::View(const Node& node) const
{
    // OpenGL's eye looks down -z; ours looks down +z, so z is flipped after undoing the node's placement.
    const glm::mat4 placement = glm::translate(glm::mat4(1), node.Position()) * glm::mat4_cast(node.Rotation());
    return glm::scale(glm::mat4(1), Vec3(1, 1, -1)) * glm::inverse(placement);
}

glm::mat4 Camera::Projection(float aspect) const
{
    aspect = aspect > 0 ? aspect : 1.0f;
    // A screen held upright keeps the view's width: the field of view then spans the narrow side.
    float vertical = fieldOfView * Math::kDegToRad;
    if (aspect < 1)
        vertical = 2 * std::atan(std::tan(vertical / 2) / aspect);
    return glm::perspective(vertical, aspect, nearPlane, farPlane);
}

glm::mat4 Camera::ViewProjection(const Node& node, float aspect) const { return Projection(aspect) * View(node); }

} // namespace Engine
