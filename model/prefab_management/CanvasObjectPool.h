#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplate.h"
#include "model/abstract/object_pool/APool.h"
#include "model/prefab_management/ObjectsFactory.h"

#include <memory>

namespace Model::Prefab_management {

using NodeStack = Model::Abstract::ObjectPool::PoolStack<Engine::Ref<Engine::Node>>;

// User-interface nodes kept under one layout node; idle ones stay where they are, inactive.
class CanvasObjectPool : public Model::Abstract::ObjectPool::APool<Engine::Ref<Engine::Node>> {
public:
    // The factory must outlive the pool.
    CanvasObjectPool(std::shared_ptr<NodeStack> pool, const ObjectsFactory& objectsFactory,
                     Engine::ObjectTemplate objectPrefab, Engine::Node& defaultParent, int initialAmount);

    // Creates the initial amount ahead, each idle at once.
    void Initialize();
    // spiteId is not used.
    Engine::Node& GetFromPool(int& spiteId, const Engine::Vec3& pos);

protected:
    Engine::Ref<Engine::Node> CreateNewInstance() override;
    void OnAfterPush(const Engine::Ref<Engine::Node>& instance) override;

private:
    // New nodes take this place among the layout's children (clamped when there are fewer).
    static constexpr int SiblingIndex = 4;

    const ObjectsFactory* _objectsFactory;
    Engine::ObjectTemplate _objectPrefab;
    Engine::Ref<Engine::Node> _defaultParent;
    int _initialAmount;
};

} // namespace Model::Prefab_management
