#include "model/prefab_management/PrefabManagementRegistration.h"

#include "engine/scene/ComponentRegistry.h"
#include "model/prefab_management/PoolingSystem.h"
#include "model/prefab_management/PrefabInstance.h"

namespace Model::Prefab_management {

// Neither has designer-set fields: a template names PrefabInstance, and the pooling system is filled by the
// composition.
void RegisterPrefabManagementComponents()
{
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<PrefabInstance>();
    registry.Register<PoolingSystem>();
}

} // namespace Model::Prefab_management
