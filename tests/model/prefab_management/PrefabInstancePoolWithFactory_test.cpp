/*
 * Checks that a pool creating through the object factory injects services into new instances
 * before their creation callback runs, and that such an instance returns to the pool on Push and
 * is reused.
 */
#include "model/prefab_management/PrefabInstancePoolWithFactory.h"

#include "engine/inject/Container.h"
#include "engine/scene/Scene.h"
#include "model/prefab_management/PoolingSystem.h"

#include <gtest/gtest.h>

namespace {

// Reads its injected service in "on creation", where a missing injection would show.
struct NeedsPools final : Engine::Component {
    Engine::Inject<PoolingSystem> poolingSystem;
    bool hadPoolsAtCreation = false;
    void OnCreation() override { hadPoolsAtCreation = static_cast<bool>(poolingSystem); }
};

} // namespace

TEST(PrefabInstancePoolWithFactory, NewInstancesHaveTheirInjectedFieldsBeforeCreation)
{
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    Engine::Container container;
    auto& system = scene.CreateNode("Pools").AddComponent<PoolingSystem>();
    container.Bind<PoolingSystem>(system);
    // Both the binding and the declared field have to be in the container before the first Pop,
    // which is when an instance is made and injected.
    container.Declare(&NeedsPools::poolingSystem, "poolingSystem");
    ObjectsFactory factory(container);
    Engine::Node& handle = scene.CreateNode("Pool");
    // Off the origin, so an instance that was placed at the handle first and kept that place would
    // show 9 in x, not 0, under its parent.
    handle.SetPosition({9, 0, 0});
    auto prefab = Engine::ObjectTemplate::WithRoot("Corpse", [](Engine::Node& root) {
        root.AddComponent<Model::Prefab_management::PrefabInstance>();
        root.AddComponent<NeedsPools>();
    });
    Model::Prefab_management::PrefabInstancePoolWithFactory pool(
        std::make_shared<Model::Prefab_management::PrefabInstanceStack>(), prefab, handle, factory);
    Engine::Node& parent = scene.CreateNode("Spawner");

    auto& instance = pool.Pop(parent);
    EXPECT_TRUE(instance.GetComponent<NeedsPools>()->hadPoolsAtCreation);
    EXPECT_EQ(instance.GetNode().Parent(), &parent);
    EXPECT_EQ(instance.GetNode().LocalPosition(), Engine::Vec3(0));

    instance.Push();
    EXPECT_EQ(instance.GetNode().Parent(), &handle) << "it came back to this pool";
    EXPECT_EQ(&pool.Pop(parent), &instance);
}
