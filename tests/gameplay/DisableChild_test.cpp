/*
 * Checks a component that hides one carried item below its node some time after being asked. The
 * item is chosen when the timer ends, not when the call is made, so overlapping calls hide
 * different items.
 */
#include "gameplay/DisableChild.h"

#include "gameplay/ItemFixture.h"

namespace {

// A wagon's holder with two corpses below it, frames of 0.25 s.
struct DisableChildTest : GameplayTesting::SlotScene {
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            scene.Step(0.25f);
    }

    // Members are built in this order: the holder must exist before its component and children,
    // and First must precede Second for the search order.
    Engine::Node& holder = scene.CreateNode("Holder");
    Gameplay::DisableChild& disabler = holder.AddComponent<Gameplay::DisableChild>();
    Model::ItemCarrying::CarryableItem& first = MakeCorpse("First", &holder);
    Model::ItemCarrying::CarryableItem& second = MakeCorpse("Second", &holder);
};

} // namespace

TEST_F(DisableChildTest, HidesTheFirstActiveItemAfterTheDelay)
{
    Frames(1);
    disabler.DisableWithTimer();
    // Five frames are 1.25 s and the sixth makes 1.5 s, which brackets the delay.
    Frames(5);
    EXPECT_TRUE(first.GetNode().ActiveSelf());
    Frames(1);
    EXPECT_FALSE(first.GetNode().ActiveSelf());
    EXPECT_TRUE(second.GetNode().ActiveSelf());
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(DisableChildTest, TwoCallsHideTwoItemsAndAThirdFindsNone)
{
    Frames(1);
    disabler.DisableWithTimer();
    Frames(2);
    disabler.DisableWithTimer();
    // Both timers end in the same frame: one hides Second, and the other must find nothing and
    // leave the holder alone.
    disabler.DisableWithTimer();
    Frames(10);
    EXPECT_FALSE(first.GetNode().ActiveSelf());
    EXPECT_FALSE(second.GetNode().ActiveSelf());
    EXPECT_TRUE(holder.ActiveSelf());
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(DisableChildTest, AnItemOnItsOwnNodeCounts)
{
    auto& own = holder.AddComponent<Model::ItemCarrying::CarryableItem>();
    // The holder's own item wins over its two active children, so the whole holder is hidden.
    disabler.DisableChildObject();
    EXPECT_FALSE(own.GetNode().ActiveSelf());
}
