/*
 * Checks that pushing an instance that was never given a pool logs one error and does nothing
 * else: the node stays active and keeps its parent.
 */
#include "model/prefab_management/PrefabInstance.h"

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

TEST(PrefabInstance, PushWithoutAPoolIsLoggedAndLeavesTheNodeAlone)
{
    Engine::Scene scene;
    Engine::Node& parent = scene.CreateNode("Level");
    Engine::Node& node = scene.CreateNode("Corpse", &parent);
    auto& instance = node.AddComponent<Model::Prefab_management::PrefabInstance>();
    // The capture starts after the scene is set up, so the single line counted below comes from
    // Push.
    Engine::ScopedLogCapture log;

    instance.Push();

    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, Engine::ELogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text, "[PrefabInstance] INVALID POOL DEPENDENCY");
    EXPECT_FALSE(log.Lines()[0].context.empty()) << "the line names the instance";
    EXPECT_TRUE(node.ActiveSelf());
    EXPECT_EQ(node.Parent(), &parent);
}
