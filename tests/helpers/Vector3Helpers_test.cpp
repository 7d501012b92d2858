/*
 * Checks GetLossyScale, which finds the local scale that gives a child a wanted world scale under
 * a scaled parent. One test feeds it plain vectors, the other a real chain of nodes.
 */
#include "helpers/Vector3Helpers.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

using Engine::Vec3;
using Helpers::Vector3Helpers;

TEST(Vector3Helpers, GetLossyScaleDividesByTheParentUnlessAComponentIsTooSmall)
{
    struct Case {
        Vec3 target, parent, expected;
    };
    // In the first row 2 / 4, 2 / 0.5 and 2 / 1 give 0.5, 4 and 2. The last row multiplies by the
    // reciprocal because the comparison is exact.
    const Case cases[] = {
        {{2, 2, 2}, {4, 0.5f, 1}, {0.5f, 4, 2}},
        {{2, 2, 2}, {-4, -0.5f, 1}, {-0.5f, -4, 2}},
        {{2, 2, 2}, {4, 0.00005f, 1}, {2, 2, 2}},  // one component too small: nothing is compensated
        {{2, 2, 2}, {4, 0.0001f, 1}, {2, 2, 2}},   // 0.0001 itself is too small
        {{2, 2, 2}, {4, -0.0001f, 1}, {2, 2, 2}},
        {{3, 3, 3}, {0.00011f, 1, 1}, {3 * (1 / 0.00011f), 3, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vector3Helpers::GetLossyScale(c.target, c.parent), c.expected);
}

TEST(Vector3Helpers, GetLossyScaleUnderANodeRestoresTheWorldScale)
{
    Engine::Scene scene;
    Engine::Node& grandparent = scene.CreateNode("grandparent");
    Engine::Node& parent = scene.CreateNode("parent", &grandparent);
    grandparent.SetLocalScale({2, 4, 0.5f});
    parent.SetLocalScale({2, 0.5f, 2});
    Engine::Node& child = scene.CreateNode("child", &parent);
    // The parents multiply to (4, 2, 1), so the child gets (0.375, 0.75, 1.5).
    child.SetLocalScale(Vector3Helpers::GetLossyScale({1.5f, 1.5f, 1.5f}, parent));
    Vec3 world = child.LossyScale();
    EXPECT_FLOAT_EQ(world.x, 1.5f);
    EXPECT_FLOAT_EQ(world.y, 1.5f);
    EXPECT_FLOAT_EQ(world.z, 1.5f);
}
