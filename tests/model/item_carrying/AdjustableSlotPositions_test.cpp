/*
 * Checks that AdjustableSlotPositions spaces the slots of an ItemStack by item height: the bottom
 * slot stays put, and each higher slot stands above the one below it by the height of its own
 * item, or by the default when it is empty. The fixture builds the stack and the component in one
 * scene. The tests fill slots, step the world so that the stack initialises, and read node
 * positions. Later grabs have to show at once, without another step.
 */
#include "model/item_carrying/AdjustableSlotPositions.h"

#include "ItemCarryingWorld.h"
#include "engine/scene/Node.h"
#include "model/physics/verlet/VerletBody.h"

#include <gtest/gtest.h>

using namespace ItemCarryingTests;
using Model::ItemCarrying::AdjustableSlotPositions;
using Model::Physics::Verlet_integration::VerletBody;

namespace {

struct SlotSpacing : ::testing::Test {
    ItemCarryingWorld world;

    // A stack whose slots stand at (i, 1 + i, -i), placed by the component once the stack initialises.
    ItemStack& MakeSpacedStack(int slotCount, float defaultHeight)
    {
        ItemStack& stack = world.MakeStack("stack", slotCount);
        for (int i = 0; i < slotCount; ++i)
            world.SlotOf(stack, i).GetNode().SetPosition({float(i), 1.0f + float(i), -float(i)});
        // The guard is held until the method returns, so the component's fields are filled in
        // while setup is still open.
        auto setup = world.scene.BeginSetup();
        auto& spacing = world.scene.CreateNode("spacing").AddComponent<AdjustableSlotPositions>();
        spacing.stack = &stack;
        spacing.defaultHeight = defaultHeight;
        return stack;
    }

    CarryableItem& ItemOfHeight(const std::string& name, float height)
    {
        CarryableItem& item = world.MakeItem(name);
        item.height = height;
        return item;
    }

    static Engine::Vec3 PositionOf(ItemStack& stack, int index) { return ItemCarryingWorld::SlotOf(stack, index).GetNode().Position(); }
};

TEST_F(SlotSpacing, EachSlotRisesByItsOwnItemOrTheDefaultAndTheBottomStays)
{
    ItemStack& stack = MakeSpacedStack(4, 0.3f);
    world.SlotOf(stack, 0).AcceptItem(ItemOfHeight("tall", 7.0f)); // the bottom item's height is never used
    world.SlotOf(stack, 1).AcceptItem(ItemOfHeight("a", 0.5f));
    world.SlotOf(stack, 2).AcceptItem(ItemOfHeight("b", 0.5f));
    world.Step(); // the stack initialises and announces a modification

    EXPECT_EQ(PositionOf(stack, 0), Engine::Vec3(0, 1.0f, 0));
    // Running sum from the bottom at 1.0: 1.0 + 0.5 = 1.5, 1.5 + 0.5 = 2.0, then the empty slot 3
    // adds the default for 2.3.
    EXPECT_FLOAT_EQ(PositionOf(stack, 1).y, 1.5f);
    EXPECT_FLOAT_EQ(PositionOf(stack, 2).y, 2.0f);
    EXPECT_FLOAT_EQ(PositionOf(stack, 3).y, 2.3f);
    EXPECT_EQ(PositionOf(stack, 3).x, 3.0f);
    EXPECT_EQ(PositionOf(stack, 3).z, -3.0f);
}

TEST_F(SlotSpacing, SwayingSlotsGetARestHeightAndKeepTheirPlace)
{
    ItemStack& stack = MakeSpacedStack(3, 0.25f);
    auto& bottomBody = world.SlotOf(stack, 0).GetNode().AddComponent<VerletBody>();
    auto& topBody = world.SlotOf(stack, 2).GetNode().AddComponent<VerletBody>();
    bottomBody.DefaultY = 5.0f; // the base is the rest height, not where the bottom node is now
    world.Step();

    EXPECT_FLOAT_EQ(PositionOf(stack, 1).y, 5.25f);
    // 5.0 + 0.25 + 0.25 = 5.5. A slot with a body gets this height as DefaultY and its node stays
    // where it was, while slot 1, without a body, is moved itself.
    EXPECT_FLOAT_EQ(topBody.DefaultY, 5.5f);
    EXPECT_EQ(PositionOf(stack, 2), Engine::Vec3(2, 3, -2));
    EXPECT_EQ(PositionOf(stack, 0), Engine::Vec3(0, 1, 0));
}

TEST_F(SlotSpacing, FollowsEveryModificationUntilDestroyed)
{
    ItemStack& stack = MakeSpacedStack(3, 0.3f);
    world.Step();
    EXPECT_FLOAT_EQ(PositionOf(stack, 2).y, 1.6f);

    stack.GrabItem(ItemOfHeight("low", 0.1f));
    stack.GrabItem(ItemOfHeight("high", 0.9f));
    // The first grab fills the bottom slot, so 0.1 counts for nothing: 1.0 + 0.9 = 1.9, and the
    // empty top slot adds 0.3 for 2.2.
    EXPECT_FLOAT_EQ(PositionOf(stack, 1).y, 1.9f);
    EXPECT_FLOAT_EQ(PositionOf(stack, 2).y, 2.2f);

    world.scene.DestroyImmediate(*world.scene.Find("spacing"));
    stack.GrabItem(ItemOfHeight("top", 0.4f)); // would reach the destroyed component if it had stayed subscribed
    // A component still listening would have raised this to 1.9 + 0.4 = 2.3.
    EXPECT_FLOAT_EQ(PositionOf(stack, 2).y, 2.2f);
}

TEST_F(SlotSpacing, AOneSlotStackIsLeftAlone)
{
    ItemStack& stack = MakeSpacedStack(1, 0.3f);
    world.SlotOf(stack, 0).AcceptItem(ItemOfHeight("a", 0.5f));
    world.Step();
    EXPECT_EQ(PositionOf(stack, 0), Engine::Vec3(0, 1, 0));
}

} // namespace
