/*
 * Checks how a carrier follows its stack: it marks the slots, mirrors the bottom slot as a
 * "carries items" value, and derives a speed factor from the items held. The tests build a stack
 * and a carrier in a small scene, step it so that the slots start and both initialise, then move
 * items and compare the recorded notifications. Order of creation matters, so the carrier is tried
 * both before and after its stack is ready. The last tests cover a carrier destroyed before its
 * stack and a stack without slots.
 */
#include "model/item_carrying/ItemCarrier.h"

#include "ItemCarryingWorld.h"
#include "engine/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ItemCarryingTests;

namespace {

// Records changes from the moment of the call, not the current value. The lambda keeps a reference
// to the recorder, so the recorder has to outlive the carrier.
void FollowCarriesItems(Recorder& recorder, ItemCarrier& carrier)
{
    carrier.CarriesItems()->OnValueChanged().Add(Engine::Delegate<bool>::Lambda(
        &recorder, [&recorder](bool v) { recorder.Note(std::string("carries:") + (v ? "true" : "false")); }));
}

} // namespace

TEST(ItemCarrier, MarksItsSlotsAsCarrierSlotsWhetherTheStackInitialisesBeforeOrAfterIt)
{
    for (bool stackReadyFirst : {false, true}) {
        SCOPED_TRACE(stackReadyFirst ? "stack ready first" : "stack initialises later");
        ItemCarryingWorld world;
        ItemStack& stack = world.MakeStack("stack", 2);
        if (stackReadyFirst)
            world.Step();
        // The setup scope keeps the new carrier from initialising until Finish, by which time its
        // stack has been assigned.
        auto setup = world.scene.BeginSetup();
        auto& carrier = stack.GetNode().AddComponent<ItemCarrier>();
        carrier.stack = &stack;
        setup.Finish();
        world.Step();

        EXPECT_TRUE(stack.Initialized());
        for (const auto& slot : stack.Slots())
            EXPECT_TRUE(slot->IsItemCarrierSlot());
        EXPECT_EQ(stack.OnInitialized.Count(), 0u); // the one-shot handler is gone
    }
}

TEST(ItemCarrier, CarriesItemsStartsFromTheStackAndFollowsTheBottomSlot)
{
    Recorder recorder;
    ItemCarryingWorld world;
    ItemStack& stack = world.MakeStack("stack", 2);
    world.Step();
    stack.GrabItem(world.MakeItem("a"));
    auto setup = world.scene.BeginSetup();
    auto& carrier = stack.GetNode().AddComponent<ItemCarrier>();
    carrier.stack = &stack;
    carrier.onInitialized.Add(Engine::Delegate<>::Lambda(&recorder, [&] { recorder.Note("carrier initialized"); }));
    setup.Finish();
    // Already true before the next step, because the stack held "a" when the carrier was added.
    // The recorder subscribes afterwards, so this first value is not in the log.
    EXPECT_TRUE(carrier.CarriesItems()->Value());
    FollowCarriesItems(recorder, carrier);

    world.Step();
    auto& target = world.MakeSlot("target");
    // Giving away the one item clears the bottom slot, hence "carries:false"; grabbing it back
    // fills the slot again, hence "carries:true".
    stack.GiveAllItems(target);
    stack.GrabItem(*target.Item());

    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"carrier initialized", "carries:false", "carries:true"}));
}

TEST(ItemCarrier, HandOverThatRefillsTheBottomSlotByCompactionEndsCarrying)
{
    Recorder recorder;
    ItemCarryingWorld world;
    ItemCarrier& carrier = world.MakeCarrier("carrier", 3);
    world.Step();
    ItemStack& stack = carrier.Stack();
    CarryableItem& bottom = world.MakeItem("bottom");
    CarryableItem& upper = world.MakeItem("upper");
    stack.GrabItem(bottom);
    stack.GrabItem(upper);
    FollowCarriesItems(recorder, carrier);
    auto& place = world.scene.CreateNode("place").AddComponent<TestPlace>();
    place.refused = {&upper};

    // The top item is offered first and refused, then "bottom" leaves slot 0 and the value turns
    // false. Closing the gap drops "upper" into slot 0, which turns it true again, so the carrier
    // still carries something at the end.
    stack.GiveAllItems(place);

    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"carries:false", "carries:true"}));
    EXPECT_TRUE(carrier.CarriesItems()->Value());
    EXPECT_EQ(ItemCarryingWorld::Contents(stack), (std::vector<std::string>{"upper", "-", "-"}));
}

TEST(ItemCarrier, MinSpeedModifierIsTheSmallestFactorOfAnySlotButNeverAboveOne)
{
    struct Case {
        std::vector<std::pair<int, float>> items; // slot, factor
        float expected;
    };
    // The result starts from a ceiling of one: a lone factor of 1.5 and an empty stack both give
    // 1.0, while 0.8 and 0.6 together give 0.6.
    const Case cases[] = {
        {{{0, 0.8f}, {1, 0.6f}}, 0.6f},
        {{{0, 1.5f}}, 1.0f},
        {{}, 1.0f},
        {{{0, 1.5f}, {2, 0.5f}}, 0.5f}, // slot 2 lies above a gap and still counts
    };
    for (const Case& c : cases) {
        ItemCarryingWorld world;
        ItemCarrier& carrier = world.MakeCarrier("carrier", 3);
        world.Step();
        for (auto [slot, factor] : c.items)
            ItemCarryingWorld::SlotOf(carrier.Stack(), slot).AcceptItem(world.MakeItem("item", factor));
        EXPECT_FLOAT_EQ(carrier.MinSpeedModifier(), c.expected);
    }
}

TEST(ItemCarrier, DestroyedCarrierIsNoLongerCalledByItsStackOrBottomSlot)
{
    ItemCarryingWorld world;
    ItemStack& stack = world.MakeStack("stack", 2);
    Engine::Node* carrierNode = nullptr;
    {
        auto setup = world.scene.BeginSetup();
        // The carrier sits on a node of its own, so it can be destroyed while the stack lives on.
        carrierNode = &world.scene.CreateNode("carrier");
        carrierNode->AddComponent<ItemCarrier>().stack = &stack;
    }
    world.Step();
    world.scene.DestroyImmediate(*carrierNode);

    CarryableItemSlot& bottom = ItemCarryingWorld::SlotOf(stack, 0);
    EXPECT_EQ(bottom.OnItemAccepted().Count(), 0u);
    EXPECT_EQ(bottom.OnItemFreed().Count(), 0u);
    EXPECT_EQ(stack.OnEmpty.Count(), 0u);
    // Grabbing fills the bottom slot and so raises its event, which would reach the dead carrier
    // if a handler were left.
    EXPECT_TRUE(stack.GrabItem(world.MakeItem("item")));
}

// The carrier took the first of an empty list of slots at its start (SIGSEGV).
TEST(ItemCarrier, AStackWithoutSlotsIsReportedAndTheCarrierStartsCarryingNothing)
{
    ItemCarryingWorld world;
    ItemCarrier& carrier = world.MakeCarrier("Player", 0);
    bool initialized = false;
    carrier.onInitialized.Add(Engine::Delegate<>::Lambda(&initialized, [&] { initialized = true; }));
    Engine::ScopedLogCapture capture;
    world.Step();
    // The second step shows that the error is reported once and not repeated.
    world.Step();
    EXPECT_THAT(capture.Errors(),
                testing::ElementsAre("[ItemCarrier] The stack of Player has no slots: give its ItemStack at least one slot"));
    EXPECT_TRUE(initialized);
    EXPECT_FALSE(carrier.CarriesItems()->Value());
    // Destruction must also cope with there being no bottom slot to unsubscribe from.
    world.scene.DestroyImmediate(carrier.GetNode());
}
