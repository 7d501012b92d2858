#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "model/abstract/object_pool/IPool.h"

namespace Engine {
class Node;
class ObjectTemplate;
} // namespace Engine

namespace Model::Prefab_management {
class PrefabInstance;
}

namespace Model::Prefab_management::Abstract {

// A pool of template instances that places what it hands out under a parent.
class IPrefabInstancePool : public virtual Model::Abstract::ObjectPool::IPool<Engine::Ref<PrefabInstance>> {
public:
    using IPool::Pop;

    virtual const Engine::ObjectTemplate& Prefab() const = 0;
    // Active, last child of parent, at its local origin, showing world scale 1.
    virtual PrefabInstance& Pop(Engine::Node& parent) = 0;
    // As Pop(parent), then at the world position.
    virtual PrefabInstance& Pop(Engine::Node& parent, Engine::Vec3 position) = 0;
};

} // namespace Model::Prefab_management::Abstract
