#include "engine/window/Camera.h"

#include "engine/scene/Node.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Engine {

namespace {

// How far ahead the eye looks when its view never meets the ground (level or upwards).
constexpr float kFocusWithoutGround = 10;

glm::mat4 ViewFrom(Vec3 eye, Quat rotation)
{
    // OpenGL's eye looks down -z; ours looks down +z, so z is flipped after undoing the node's placement.
    const glm::mat4 placement = glm::translate(glm::mat4(1), eye) * glm::mat4_cast(rotation);
    return glm::scale(glm::mat4(1), Vec3(1, 1, -1)) * glm::inverse(placement);
}

} // namespace

glm::mat4 Camera::View(const Node& node) const { return ViewFrom(node.Position(), node.Rotation()); }

glm::mat4 Camera::View(const Node& node, float aspect) const { return ViewFrom(Eye(node, aspect), node.Rotation()); }

Vec3 Camera::Eye(const Node& node, float aspect) const
{
    const Vec3 position = node.Position();
    if (minHorizontalFieldOfView <= 0 || aspect <= 0)
        return position;
    const float wanted = std::tan(minHorizontalFieldOfView * Math::kDegToRad / 2);
    const float seen = std::tan(fieldOfView * Math::kDegToRad / 2) * aspect;
    if (seen >= wanted || seen <= 0)
        return position;
    // The width seen at a distance grows with it: the ground at the focus spans `wanted` once the eye stands
    // wanted / seen times as far from it.
    const Vec3 forward = node.Rotation() * Vec3(0, 0, 1);
    const float focus = forward.y < -0.01f ? position.y / -forward.y : kFocusWithoutGround;
    return position - forward * (focus * (wanted / seen - 1));
}

glm::mat4 Camera::Projection(float aspect) const
{
    return glm::perspective(fieldOfView * Math::kDegToRad, aspect > 0 ? aspect : 1.0f, nearPlane, farPlane);
}

glm::mat4 Camera::ViewProjection(const Node& node, float aspect) const { return Projection(aspect) * View(node, aspect); }

} // namespace Engine
