#pragma once

#include "engine/core/Math.h"

namespace Engine {
class Node;
class Scene;
} // namespace Engine

namespace Gameplay {

// A stored node hierarchy that can be instantiated (a bullet's template).
class IObjectTemplate {
public:
    virtual ~IObjectTemplate() = default;
    virtual Engine::Node& Instantiate(Engine::Scene& scene, Engine::Vec3 position, Engine::Quat rotation,
                                      Engine::Node* parent) = 0;
};

} // namespace Gameplay
