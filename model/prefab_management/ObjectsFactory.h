#pragma once

#include "engine/core/Math.h"
#include "engine/inject/IFactory.h"

namespace Engine {
class Container;
class Node;
class ObjectTemplate;
} // namespace Engine

// Creates template instances through the dependency container, so that their injected fields are filled
// before any of their components is created.
class ObjectsFactory : public Engine::IFactory {
public:
    // The container must outlive the factory.
    explicit ObjectsFactory(Engine::Container& diContainer) : _diContainer(&diContainer) {}

    Engine::Node& Create(const Engine::ObjectTemplate& prefab, Engine::Node& defaultParent) const;
    // At the given world placement; without a parent, at the top of the container's scene.
    Engine::Node& Create(const Engine::ObjectTemplate& prefab, Engine::Vec3 position, Engine::Quat rotation,
                         Engine::Node* defaultParent = nullptr) const;

private:
    Engine::Container* _diContainer;
};
