#include "model/prefab_management/PrefabInstancePool.h"

#include "engine/core/Errors.h"
#include "engine/scene/Scene.h"
#include "helpers/Vector3Helpers.h"

#include <algorithm>

namespace Model::Prefab_management {

PrefabInstancePool::PrefabInstancePool(std::shared_ptr<PrefabInstanceStack> pool, Engine::ObjectTemplate prefab,
                                       Engine::Node& poolHandle)
    : APool(std::move(pool)), prefab(std::move(prefab)), poolHandle(poolHandle)
{
}

PrefabInstancePool::~PrefabInstancePool()
{
    for (const auto& instance : created)
        if (PrefabInstance* alive = instance.Get())
            alive->SetPool(nullptr);
}

PrefabInstance& PrefabInstancePool::Adopt(Engine::Node& root)
{
    PrefabInstance* instance = root.GetComponent<PrefabInstance>();
    if (!instance) {
        root.GetScene().Destroy(root);
        throw Engine::InvalidOperationException("[PrefabInstancePool] TEMPLATE " + prefab.Name() +
                                                " HAS NO PrefabInstance ON ITS ROOT");
    }
    instance->SetPool(this);
    // Dead entries go once the list has doubled, so it stays under twice the pool's living instances and a pool
    // that fills with thousands does not look at all of them for each new one.
    if (created.size() >= compactAt) {
        std::erase_if(created, [](const Engine::Ref<PrefabInstance>& entry) { return !entry; });
        compactAt = std::max<std::size_t>(16, created.size() * 2);
    }
    created.emplace_back(instance);
    return *instance;
}

Engine::Ref<PrefabInstance> PrefabInstancePool::CreateNewInstance()
{
    Engine::Node& handle = *poolHandle;
    Engine::Node& root = prefab.Instantiate(handle.GetScene(), Engine::Vec3(0), Engine::Math::Identity, &handle);
    return Engine::Ref<PrefabInstance>(Adopt(root));
}

void PrefabInstancePool::OnBeforePop(const Engine::Ref<PrefabInstance>& instance)
{
    instance->GetNode().SetActive(true);
}

// Parked inactive at the world origin without rotation; the scale stays as it was.
void PrefabInstancePool::OnAfterPush(const Engine::Ref<PrefabInstance>& instance)
{
    Engine::Node& node = instance->GetNode();
    node.SetActive(false);
    node.SetParent(poolHandle.Get(), true);
    node.SetPosition(Engine::Vec3(0));
    node.SetRotation(Engine::Math::Identity);
}

// In this order: active first, then under parent with the local placement it had (so the local rotation is
// the one it had under the pool handle), last among the children, at the local origin, scale compensated.
PrefabInstance& PrefabInstancePool::Pop(Engine::Node& parent)
{
    PrefabInstance& instance = *Pop();
    Engine::Node& node = instance.GetNode();
    node.SetParent(&parent, false);
    node.SetAsLastSibling();
    node.SetLocalPosition(Engine::Vec3(0));
    node.SetLocalScale(Helpers::Vector3Helpers::GetLossyScale(Engine::Vec3(1), parent));
    return instance;
}

PrefabInstance& PrefabInstancePool::Pop(Engine::Node& parent, Engine::Vec3 position)
{
    PrefabInstance& instance = Pop(parent);
    Engine::Node& node = instance.GetNode();
    node.SetPosition(position);
    node.SetLocalScale(Helpers::Vector3Helpers::GetLossyScale(Engine::Vec3(1), parent));
    return instance;
}

} // namespace Model::Prefab_management
