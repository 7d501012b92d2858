#include "helpers/Vector3Helpers.h"

#include "engine/scene/Node.h"

#include <cmath>

namespace Helpers {

Engine::Vec3 Vector3Helpers::GetLossyScale(Engine::Vec3 targetScale, Engine::Vec3 parentLossyScale)
{
    constexpr float kMinimum = 0.0001f;
    if (!(std::abs(parentLossyScale.x) > kMinimum && std::abs(parentLossyScale.y) > kMinimum &&
          std::abs(parentLossyScale.z) > kMinimum))
        return targetScale;
    // Reciprocal first, then the product, both in single precision: the same rounding as the host's.
    Engine::Vec3 reciprocal{1.0f / parentLossyScale.x, 1.0f / parentLossyScale.y, 1.0f / parentLossyScale.z};
    return {targetScale.x * reciprocal.x, targetScale.y * reciprocal.y, targetScale.z * reciprocal.z};
}

Engine::Vec3 Vector3Helpers::GetLossyScale(Engine::Vec3 targetScale, const Engine::Node& parent)
{
    return GetLossyScale(targetScale, parent.LossyScale());
}

} // namespace Helpers
