/*
 * Keeps a stack of interface nodes that are reused rather than rebuilt. Initialize pushes freshly
 * created nodes, GetFromPool takes one out, places and activates it, and OnAfterPush deactivates
 * whatever comes back.
 */
#include "model/prefab_management/CanvasObjectPool.h"

namespace Model::Prefab_management {

CanvasObjectPool::CanvasObjectPool(std::shared_ptr<NodeStack> pool, const ObjectsFactory& objectsFactory,
                                   Engine::ObjectTemplate objectPrefab, Engine::Node& defaultParent,
                                   int initialAmount)
    : APool(std::move(pool)), _objectsFactory(&objectsFactory), _objectPrefab(std::move(objectPrefab)),
      _defaultParent(defaultParent), _initialAmount(initialAmount)
{
}

void CanvasObjectPool::Initialize()
{
    for (int i = 0; i < _initialAmount; ++i)
        Push(CreateNewInstance());
}

Engine::Node& CanvasObjectPool::GetFromPool([[maybe_unused]] int& spiteId, const Engine::Vec3& pos)
{
    // The node is placed while still inactive, so it does not show for a moment where it was last
    // used.
    Engine::Node& node = *Pop();
    node.SetPosition(pos);
    node.SetActive(true);
    return node;
}

Engine::Ref<Engine::Node> CanvasObjectPool::CreateNewInstance()
{
    Engine::Node& node = _objectsFactory->Create(_objectPrefab, *_defaultParent);
    // Set on creation alone; neither GetFromPool nor OnAfterPush changes the order among siblings
    // again.
    node.SetSiblingIndex(SiblingIndex);
    return Engine::Ref<Engine::Node>(node);
}

void CanvasObjectPool::OnAfterPush(const Engine::Ref<Engine::Node>& instance) { instance->SetActive(false); }

} // namespace Model::Prefab_management
