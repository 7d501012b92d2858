#include "gameplay/level/CorpseDrop.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "model/prefab_management/PoolingSystem.h"
#include "model/prefab_management/PrefabInstance.h"

#include <string>

namespace Gameplay {

namespace {
// Loose items lie under one node of their own, so that pools can place them under a parent.
Engine::Node& LooseItems(Engine::Scene& scene)
{
    if (Engine::Node* existing = scene.Find(kLooseItemsNode))
        return *existing;
    return scene.CreateNode(std::string(kLooseItemsNode));
}
} // namespace

void CorpseDrop::Drop()
{
    if (dropped)
        return;
    dropped = true;
    auto* pools = poolingSystem.Get();
    auto* pool = pools ? pools->Get(itemType) : nullptr;
    if (pool) {
        Engine::Vec3 at = GetNode().Position();
        Engine::Node* parent = looseItems.Get();
        pool->Pop(parent ? *parent : LooseItems(GetScene()), Engine::Vec3(at.x, 0.0f, at.z));
    }
    StartRoutine(RemoveLater());
}

Engine::Routine CorpseDrop::RemoveLater()
{
    co_await Engine::WaitSeconds{removeAfter};
    GetScene().Destroy(GetNode());
}

} // namespace Gameplay
