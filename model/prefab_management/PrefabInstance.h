#pragma once

#include "engine/scene/Component.h"

namespace Model::Prefab_management {

namespace Abstract {
class IPrefabInstancePool;
}

// On the root of every pooled template instance: the way back to the pool that made it.
class PrefabInstance : public Engine::Component {
public:
    // Set once by the pool that creates the instance, and cleared by that pool when it goes.
    void SetPool(Abstract::IPrefabInstancePool* value) { pool = value; }

    // Back to its pool (deactivated and parked); without one, an error line and nothing else.
    void Push();

private:
    Abstract::IPrefabInstancePool* Pool() const { return pool; }

    Abstract::IPrefabInstancePool* pool = nullptr;
};

} // namespace Model::Prefab_management
