/*
 * Returns an instance through the pool interface alone, so the same component serves the plain
 * template pool and the one with a factory.
 */
#include "model/prefab_management/PrefabInstance.h"

#include "engine/core/Log.h"
#include "model/prefab_management/abstract/IPrefabInstancePool.h"

namespace Model::Prefab_management {

void PrefabInstance::Push()
{
    if (Abstract::IPrefabInstancePool* owner = Pool()) {
        owner->Push(Engine::Ref<PrefabInstance>(this));
        return;
    }
    Engine::Log::Error("[PrefabInstance] INVALID POOL DEPENDENCY", this);
}

} // namespace Model::Prefab_management
