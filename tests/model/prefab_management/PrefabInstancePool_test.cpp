/*
 * Checks the life of pooled instances: Pop takes the last one pushed or creates one from the
 * template, puts it under the caller's parent and undoes that parent's scale where it can, while
 * Push deactivates the instance and parks it under the pool's handle. The world's pool and the
 * tests share one stack, so a test can look at what is idle. Other cases cover destroyed idle
 * instances, an unsuitable template and a pool that is gone before its instance.
 */
#include "model/prefab_management/PrefabInstancePool.h"

#include "PoolWorld.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

using Engine::Node;
using Engine::Vec3;
using Model::Prefab_management::PrefabInstance;
using Model::Prefab_management::PrefabInstancePool;
using PoolTests::PoolWorld;

namespace {

bool Near(Vec3 a, Vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-5f)); }

} // namespace

TEST(PrefabInstancePool, PopsFromAnEmptyPoolCreateAndTheLastPushedComesBackFirst)
{
    PoolWorld world;
    Node& parent = world.scene.CreateNode("Spawner");

    PrefabInstance& first = world.pool.Pop(parent);
    PrefabInstance& second = world.pool.Pop(parent);
    EXPECT_NE(&first, &second);
    EXPECT_EQ(world.handle.ChildCount(), 0u) << "new instances go straight to their user";

    first.Push();
    second.Push();
    EXPECT_EQ(world.stack->size(), 2u) << "the stack handed in is the pool's own, not a copy";
    EXPECT_EQ(&world.pool.Pop(parent), &second);
    EXPECT_EQ(&world.pool.Pop(parent), &first);
    EXPECT_EQ(parent.ChildCount(), 2u) << "nothing more was created";
}

TEST(PrefabInstancePool, APushedInstanceIsParkedInactiveAtTheOriginAndPopsUnderItsParent)
{
    PoolWorld world;
    world.handle.SetPosition({5, 0, 0});
    Node& parent = world.scene.CreateNode("Spawner");
    parent.SetPosition({1, 2, 3});
    world.scene.CreateNode("Earlier child", &parent);

    PrefabInstance& instance = world.pool.Pop(parent);
    Node& node = instance.GetNode();
    node.SetLocalPosition({4, 4, 4});
    node.SetRotation(Engine::Math::LookRotation({1, 0, 0}, Engine::Math::Up));
    // Drops whatever the first Pop logged, so the log holds what Push and the second Pop cause.
    world.log.clear();

    instance.Push();
    EXPECT_FALSE(node.ActiveSelf());
    EXPECT_EQ(node.Parent(), &world.handle);
    // This is the world origin, not the handle's place: under a handle at x 5 the node has to sit
    // at local x -5.
    EXPECT_TRUE(Near(node.Position(), Vec3(0)));
    EXPECT_EQ(node.Rotation(), Engine::Math::Identity);
    EXPECT_EQ(world.log, (std::vector<std::string>{"Corpse deactivated"}));

    world.scene.CreateNode("Later child", &parent);
    EXPECT_EQ(&world.pool.Pop(parent), &instance);
    EXPECT_TRUE(node.ActiveInHierarchy());
    EXPECT_EQ(node.Parent(), &parent);
    // Earlier child has index 0 and Later child took 1 while the instance was away, so it comes
    // back last, at 2.
    EXPECT_EQ(node.SiblingIndex(), 2);
    EXPECT_EQ(node.LocalPosition(), Vec3(0));
    EXPECT_EQ(node.Position(), Vec3(1, 2, 3));
    EXPECT_EQ(world.log, (std::vector<std::string>{"Corpse deactivated", "Corpse activated"}));
}

// The local scale is the inverse of the parent's on each axis, 4 giving 0.25 and 0.5 giving 2. One
// axis too near zero makes the result (1, 1, 1) on all three, even where a 2 could be undone.
TEST(PrefabInstancePool, PopCompensatesTheParentsWorldScale)
{
    struct Case {
        Vec3 parentScale;
        Vec3 expectedLocal;
    };
    const Case cases[] = {
        {{2, 2, 2}, {0.5f, 0.5f, 0.5f}},
        {{4, 0.5f, 1}, {0.25f, 2, 1}},
        {{2, 0, 2}, {1, 1, 1}},         // a zero component cannot be compensated
        {{2, 0.00005f, 2}, {1, 1, 1}},  // nor one within 0.0001 of zero
        {{-2, 2, 2}, {-0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.parentScale.x) + " " + testing::PrintToString(c.parentScale.y));
        PoolWorld world;
        Node& grand = world.scene.CreateNode("Grand");
        grand.SetLocalScale({1, 1, 1});
        Node& parent = world.scene.CreateNode("Spawner", &grand);
        parent.SetLocalScale(c.parentScale);

        Node& node = world.pool.Pop(parent).GetNode();
        EXPECT_TRUE(Near(node.LocalScale(), c.expectedLocal));
    }
}

TEST(PrefabInstancePool, PopAtAPositionPlacesTheInstanceInTheWorld)
{
    PoolWorld world;
    Node& parent = world.scene.CreateNode("Spawner");
    parent.SetPosition({1, 0, 0});
    parent.SetLocalScale({2, 2, 2});

    Node& node = world.pool.Pop(parent, {3, 3, 3}).GetNode();
    EXPECT_EQ(node.Parent(), &parent);
    // Under a parent at x 1 with scale 2 this is local (1, 1.5, 1.5), from (3 - 1) / 2 and 3 / 2.
    EXPECT_TRUE(Near(node.Position(), Vec3(3, 3, 3)));
    EXPECT_TRUE(Near(node.LossyScale(), Vec3(1)));
}

// Push does not look for duplicates, so two calls leave two entries for one instance, and two
// users would then share its node. Callers have to push once for each Pop.
TEST(PrefabInstancePool, PushingTwiceHandsTheSameInstanceOutTwice)
{
    PoolWorld world;
    Node& parent = world.scene.CreateNode("Spawner");
    PrefabInstance& instance = world.pool.Pop(parent);
    instance.Push();
    instance.Push();
    EXPECT_EQ(&world.pool.Pop(parent), &instance);
    EXPECT_EQ(&world.pool.Pop(parent), &instance);
}

TEST(PrefabInstancePool, IdleInstancesDestroyedWithTheirNodesAreNeverHandedOut)
{
    PoolWorld world;
    Node& parent = world.scene.CreateNode("Spawner");
    PrefabInstance& kept = world.pool.Pop(parent);
    PrefabInstance& lost = world.pool.Pop(parent);
    kept.Push();
    // Pushed last, so the instance about to be destroyed is on top and Pop has to discard it
    // before it reaches kept.
    lost.Push();
    world.scene.DestroyImmediate(lost.GetNode());

    EXPECT_EQ(&world.pool.Pop(parent), &kept);
    EXPECT_TRUE(world.stack->empty());
}

// Queued for destruction, an idle instance used to be handed out and die in use at the end of the frame.
TEST(PrefabInstancePool, IdleInstancesQueuedForDestructionAreNeverHandedOut)
{
    // In the second round it is an ancestor that is queued, so a check of the instance's own node
    // alone would not notice.
    for (bool ownNode : {true, false}) {
        SCOPED_TRACE(ownNode);
        PoolWorld world;
        Node& parent = world.scene.CreateNode("Spawner");
        PrefabInstance& kept = world.pool.Pop(parent);
        PrefabInstance& lost = world.pool.Pop(parent);
        kept.Push();
        Node& holder = world.scene.CreateNode("Holder");
        lost.Push();
        // Done after Push, which puts the node under the handle and would undo the move.
        if (!ownNode)
            lost.GetNode().SetParent(&holder, true);
        world.scene.Destroy(ownNode ? lost.GetNode() : holder);

        EXPECT_EQ(&world.pool.Pop(parent), &kept);
        EXPECT_TRUE(world.stack->empty());
        // Ends the frame, so the queued destruction happens and kept is shown to survive it.
        world.scene.Step(0.016f);
        EXPECT_TRUE(kept.GetNode().ActiveInHierarchy());
    }
}

TEST(PrefabInstancePool, ATemplateWithoutPrefabInstanceCannotBePooled)
{
    PoolWorld world;
    auto bare = Engine::ObjectTemplate::WithRoot("Bare", [](Node&) {});
    PrefabInstancePool pool(world.stack, bare, world.handle);
    Node& parent = world.scene.CreateNode("Spawner");
    try {
        pool.Pop(parent);
        FAIL() << "expected an exception";
    } catch (const Engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "[PrefabInstancePool] TEMPLATE Bare HAS NO PrefabInstance ON ITS ROOT");
    }
}

TEST(PrefabInstancePool, InstancesOutlivingTheirPoolReportTheLostPoolOnPush)
{
    PoolWorld world;
    Node& parent = world.scene.CreateNode("Spawner");
    PrefabInstance* instance = nullptr;
    {
        // Shares the world's stack, which therefore outlives it; what the instance loses at the
        // closing brace is the pool itself. Its Push then logs an error and leaves the node active
        // under its parent.
        PrefabInstancePool shortLived(world.stack, world.corpse, world.handle);
        instance = &shortLived.Pop(parent);
    }
    Engine::ScopedLogCapture log;
    instance->Push();
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"[PrefabInstance] INVALID POOL DEPENDENCY"}));
    EXPECT_EQ(instance->GetNode().Parent(), &parent);
    EXPECT_TRUE(instance->GetNode().ActiveSelf());
}
