/*
 * Replaces only the creation step of the template pool; activation on Pop and parking on Push are
 * inherited.
 */
#include "model/prefab_management/PrefabInstancePoolWithFactory.h"

namespace Model::Prefab_management {

PrefabInstancePoolWithFactory::PrefabInstancePoolWithFactory(std::shared_ptr<PrefabInstanceStack> pool,
                                                             Engine::ObjectTemplate prefab, Engine::Node& poolHandle,
                                                             const ObjectsFactory& objectsFactory)
    : PrefabInstancePool(std::move(pool), std::move(prefab), poolHandle), _objectsFactory(&objectsFactory)
{
}

// Under the pool handle with the template's own local placement.
Engine::Ref<PrefabInstance> PrefabInstancePoolWithFactory::CreateNewInstance()
{
    // Adopt records this pool in the new instance, which is what lets its Push find the way back.
    // It destroys the root and throws if that carries no PrefabInstance.
    return Engine::Ref<PrefabInstance>(Adopt(_objectsFactory->Create(prefab, *poolHandle)));
}

} // namespace Model::Prefab_management
