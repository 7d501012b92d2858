#pragma once

#include "engine/core/Math.h"

namespace Engine {
class Node;
}

namespace Helpers {

class Vector3Helpers {
public:
    // The local scale a child needs to show targetScale in the world under a parent of world scale
    // parentLossyScale. A parent component of magnitude 0.0001 or less cannot be compensated, and then
    // targetScale comes back unchanged.
    static Engine::Vec3 GetLossyScale(Engine::Vec3 targetScale, Engine::Vec3 parentLossyScale);
    // The same under the parent's current world scale.
    static Engine::Vec3 GetLossyScale(Engine::Vec3 targetScale, const Engine::Node& parent);
};

} // namespace Helpers
