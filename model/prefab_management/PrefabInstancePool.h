#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplate.h"
#include "model/abstract/object_pool/APool.h"
#include "model/prefab_management/PrefabInstance.h"
#include "model/prefab_management/abstract/IPrefabInstancePool.h"

#include <memory>
#include <vector>

namespace Model::Prefab_management {

using PrefabInstanceStack = Model::Abstract::ObjectPool::PoolStack<Engine::Ref<PrefabInstance>>;

// Instances of one template. Idle ones wait inactive under the pool handle, at the world origin with no
// rotation; the first Pop of each instance creates it.
class PrefabInstancePool : public Model::Abstract::ObjectPool::APool<Engine::Ref<PrefabInstance>>,
                           public Abstract::IPrefabInstancePool {
public:
    // The template's root must carry a PrefabInstance.
    PrefabInstancePool(std::shared_ptr<PrefabInstanceStack> pool, Engine::ObjectTemplate prefab,
                       Engine::Node& poolHandle);
    // Instances outlive their pool in the scene; they are told, so that a later Push reports the lost pool.
    ~PrefabInstancePool() override;
    PrefabInstancePool(const PrefabInstancePool&) = delete;
    PrefabInstancePool& operator=(const PrefabInstancePool&) = delete;

    using APool::Pop;
    using APool::Push;
    PrefabInstance& Pop(Engine::Node& parent) override;
    PrefabInstance& Pop(Engine::Node& parent, Engine::Vec3 position) override;
    const Engine::ObjectTemplate& Prefab() const override { return prefab; }

protected:
    Engine::Ref<PrefabInstance> CreateNewInstance() override;
    void OnBeforePop(const Engine::Ref<PrefabInstance>& instance) override;
    void OnAfterPush(const Engine::Ref<PrefabInstance>& instance) override;

    // The PrefabInstance of a root just built under the pool handle, now belonging to this pool.
    PrefabInstance& Adopt(Engine::Node& root);

    Engine::ObjectTemplate prefab;
    Engine::Ref<Engine::Node> poolHandle;

private:
    std::vector<Engine::Ref<PrefabInstance>> created;
    std::size_t compactAt = 16;
};

} // namespace Model::Prefab_management
