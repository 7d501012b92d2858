#pragma once

#include "model/prefab_management/ObjectsFactory.h"
#include "model/prefab_management/PrefabInstancePool.h"

namespace Model::Prefab_management {

// A template pool whose new instances are made through the container, for templates with injected fields.
class PrefabInstancePoolWithFactory : public PrefabInstancePool {
public:
    // The factory must outlive the pool.
    PrefabInstancePoolWithFactory(std::shared_ptr<PrefabInstanceStack> pool, Engine::ObjectTemplate prefab,
                                  Engine::Node& poolHandle, const ObjectsFactory& objectsFactory);

protected:
    Engine::Ref<PrefabInstance> CreateNewInstance() override;

private:
    const ObjectsFactory* _objectsFactory;
};

} // namespace Model::Prefab_management
