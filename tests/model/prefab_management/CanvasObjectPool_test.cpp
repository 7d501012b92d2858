/*
 * Checks a pool of canvas nodes that creates some ahead on Initialize, hands them out active at a
 * given position, and makes a new one when its stack is empty. Pooled nodes stay children of the
 * layout the whole time, so their place among the siblings matters as much as their activity.
 */
#include "model/prefab_management/CanvasObjectPool.h"

#include "engine/inject/Container.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

using Engine::Node;
using Model::Prefab_management::CanvasObjectPool;
using Model::Prefab_management::NodeStack;

namespace {

// Members initialise in order, so the scene and container stand before what is built from them.
// The icon template numbers its nodes through made and captures this, so a world has to stay where
// it was built.
struct CanvasWorld {
    Engine::Scene scene;
    Engine::Container container;
    ObjectsFactory factory{container};
    Node& layout = scene.CreateNode("Layout");
    std::shared_ptr<NodeStack> stack = std::make_shared<NodeStack>();
    int made = 0;
    Engine::ObjectTemplate icon = Engine::ObjectTemplate("Icon", [this](Engine::Scene& s, Node* parent) -> Node& {
        return s.CreateNode("Icon " + std::to_string(++made), parent);
    });

    CanvasWorld()
    {
        for (const char* name : {"Background", "Title", "Frame"})
            scene.CreateNode(name, &layout);
    }
};

} // namespace

TEST(CanvasObjectPool, InitializeCreatesAheadInactiveAndTheNextPopsCreateNothing)
{
    CanvasWorld world;
    CanvasObjectPool pool(world.stack, world.factory, world.icon, world.layout, 3);
    pool.Initialize();
    ASSERT_EQ(world.made, 3);
    EXPECT_EQ(world.stack->size(), 3u);
    for (std::size_t i = 0; i < world.layout.ChildCount(); ++i) {
        if (world.layout.Child(i).Name().starts_with("Icon")) {
            EXPECT_FALSE(world.layout.Child(i).ActiveSelf());
        }
    }

    int spriteId = 7;
    for (int i = 0; i < 3; ++i) {
        Node& node = pool.GetFromPool(spriteId, Engine::Vec3(1, 2, 3));
        EXPECT_TRUE(node.ActiveSelf());
        EXPECT_EQ(node.Position(), Engine::Vec3(1, 2, 3));
        EXPECT_EQ(node.Parent(), &world.layout);
    }
    EXPECT_EQ(world.made, 3);
    pool.GetFromPool(spriteId, Engine::Vec3(0));
    EXPECT_EQ(world.made, 4) << "an empty pool creates";
}

// The fifth place, clamped while the layout has fewer children.
TEST(CanvasObjectPool, NewNodesTakeTheFifthPlaceUnderTheLayout)
{
    CanvasWorld world;
    CanvasObjectPool pool(world.stack, world.factory, world.icon, world.layout, 3);
    pool.Initialize();
    std::vector<std::string> order;
    for (std::size_t i = 0; i < world.layout.ChildCount(); ++i)
        order.push_back(world.layout.Child(i).Name());
    // The target index is 4. Icon 1 finds three children and lands at 3, Icon 2 lands at 4, and
    // Icon 3 takes 4 and moves Icon 2 to 5.
    EXPECT_EQ(order, (std::vector<std::string>{"Background", "Title", "Frame", "Icon 1", "Icon 3", "Icon 2"}));
}

TEST(CanvasObjectPool, APushedNodeStaysWhereItWasInactive)
{
    CanvasWorld world;
    // Nothing is created ahead here, so the pop below makes the node.
    CanvasObjectPool pool(world.stack, world.factory, world.icon, world.layout, 0);
    int spriteId = 0;
    Node& node = pool.GetFromPool(spriteId, Engine::Vec3(4, 0, 0));
    const int place = node.SiblingIndex();

    pool.Push(Engine::Ref<Node>(node));
    EXPECT_FALSE(node.ActiveSelf());
    EXPECT_EQ(node.Parent(), &world.layout);
    EXPECT_EQ(node.SiblingIndex(), place);
    EXPECT_EQ(node.Position(), Engine::Vec3(4, 0, 0));
}
