/*
 * Checks how a view scales a panel between 0 and 1 as a published boolean changes. The fixture
 * joins a small view model, a panel node and the view in one scene; a test writes the flag, steps
 * the scene in 0.05 second frames and reads the panel's scale. Start comes before the writes under
 * test, because the view snaps to the value it finds on initialization and animates later changes.
 * The last test drives the same view from a carrier and its view model.
 */
#include "view/AnimatedEnableView.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemCarryingWorld.h"
#include "model/observable/ObservableProperty.h"
#include "view_model/ItemCarrierVM.h"
#include "view_model/abstract/AViewModelBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using testing::ElementsAre;
using View::AnimatedEnableView;

namespace EnableViewTests {

class FlagVM : public ViewModel::Abstract::AViewModelBase {
public:
    Model::Observable::ObservableProperty<bool> flag{false};
    // The guard keeps a repeated call from publishing the key twice. Publishing precedes the base
    // call so that "Flag" can already be found when the base class initializes.
    void Initialize() override
    {
        if (!Initialized())
            PublishObservable("Flag", &flag);
        AViewModelBase::Initialize();
    }
};

} // namespace EnableViewTests

namespace {

using EnableViewTests::FlagVM;

constexpr float kFrame = 0.05f;

// Members are built in declaration order: MakeView uses scene, vm and panel, so view has to come
// after them.
struct EnableViewTest : ::testing::Test {
    Engine::Scene scene;
    FlagVM& vm = scene.CreateNode("vm").AddComponent<FlagVM>();
    Engine::Node& panel = scene.CreateNode("panel");
    AnimatedEnableView& view = MakeView("Flag");

    EnableViewTest() { scene.SetRethrowExceptions(true); }

    AnimatedEnableView& MakeView(const std::string& key)
    {
        return scene.CreateNode("view").AddComponentWith<AnimatedEnableView>([&](AnimatedEnableView& created) {
            created.propertyID = key;
            created._mainRectTransform = &panel;
            created.SetBaseVM(&vm);
        });
    }

    // The value is written before Initialize so that it is the one the view snaps to. After a
    // Cleanup this write reaches no view, which lets a test loop over several starts.
    void Start(bool initial)
    {
        vm.flag.SetValue(initial);
        vm.Initialize();
        Step(kFrame);
    }

    void Step(float seconds)
    {
        // The margin of 1e-4 absorbs rounding in the sum: Step(0.2f) runs 4 frames even if the
        // additions of 0.05 land just under 0.2.
        for (float done = 0; done < seconds - 1e-4f; done += kFrame)
            scene.Step(kFrame);
    }

    float Scale() const { return panel.LocalScale().x; }
    std::size_t Playing() const
    {
        const auto* tweens = scene.FindSystem<Engine::TweenSystem>();
        return tweens ? tweens->PlayingCount() : 0;
    }
    // Reads the fixture's view, so it must not be called once a test has destroyed that view.
    void ExpectAtRest(bool shown) const
    {
        EXPECT_FALSE(view.TransitionInProgress());
        EXPECT_EQ(view.CurrentValue(), shown);
        EXPECT_EQ(panel.LocalScale(), Engine::Vec3(shown ? 1.0f : 0.0f));
    }
};

TEST_F(EnableViewTest, TheFirstValueSnapsThenAShowOvershootsAndSettlesInFourTenthsOfASecond)
{
    // Order matters: the pass with false comes last and leaves the panel hidden, ready for the
    // show below. The scale of 0.5 is neither end state, so only a real snap can produce 0 or 1.
    for (bool initial : {true, false}) {
        SCOPED_TRACE(initial);
        vm.Cleanup();
        panel.SetLocalScale(Engine::Vec3(0.5f));
        Start(initial);
        ExpectAtRest(initial);
        EXPECT_EQ(Playing(), 0u);
    }

    vm.flag.SetValue(true);
    EXPECT_TRUE(view.TransitionInProgress());
    EXPECT_TRUE(view.TargetValue());
    float highest = 0;
    // Seven frames are 0.35 seconds, so the show is still running; two more make 0.45, past its
    // 0.4. The peak is collected along the way because the overshoot above 1 is gone by the end.
    for (int frame = 0; frame < 7; ++frame) {
        scene.Step(kFrame);
        highest = std::max(highest, Scale());
    }
    EXPECT_GT(highest, 1.0f);
    EXPECT_TRUE(view.TransitionInProgress());
    Step(2 * kFrame);
    ExpectAtRest(true);
}

TEST_F(EnableViewTest, WritesOfTheStateAtRestOrHeadedForChangeNothing)
{
    for (bool value : {true, false}) {
        SCOPED_TRACE(value);
        vm.Cleanup();
        Start(!value);
        vm.flag.SetValue(!value);
        EXPECT_EQ(Playing(), 0u);

        vm.flag.SetValue(value);
        vm.flag.SetValue(value);
        vm.flag.SetValue(value);
        EXPECT_EQ(Playing(), 1u);
        // After 0.2 + 0.25 = 0.45 seconds the first animation is over, while one restarted by the
        // write in between would have run for only 0.25.
        Step(0.2f);
        vm.flag.SetValue(value);
        Step(0.25f); // a restarted animation would still be running
        ExpectAtRest(value);
    }
}

TEST_F(EnableViewTest, AnOppositeWriteKillsTheRunningAnimationAndReversesFromWhereItIs)
{
    Start(false);
    vm.flag.SetValue(true);
    Step(0.2f);
    const float interrupted = Scale();
    vm.flag.SetValue(false);
    scene.Step(kFrame);
    EXPECT_NEAR(Scale(), interrupted, 0.05f);
    EXPECT_GE(Scale(), interrupted) << "in-back pulls back first";

    // The show began 0.5 seconds ago and would have ended at 0.4; the hide is only 0.3 seconds in.
    // The 0.15 below takes it to 0.45.
    Step(0.25f); // the show's end step would have run by now
    EXPECT_TRUE(view.TransitionInProgress());
    EXPECT_FALSE(view.CurrentValue());
    EXPECT_FALSE(view.TargetValue());
    Step(0.15f);
    ExpectAtRest(false);
}

TEST_F(EnableViewTest, AfterCleanupWritesNoLongerReachTheViewAndARunningAnimationCompletes)
{
    Start(false);
    vm.flag.SetValue(true);
    scene.Step(kFrame);
    vm.Cleanup();
    EXPECT_TRUE(vm.flag.OnValueChanged().Empty());
    // The view no longer listens, so the panel ends shown although the flag is false.
    vm.flag.SetValue(false);
    Step(0.5f);
    ExpectAtRest(true);
}

TEST_F(EnableViewTest, AnAnimationStopsWithItsDestroyedView)
{
    Start(false);
    vm.flag.SetValue(true);
    scene.Step(kFrame);
    scene.DestroyImmediate(view.GetNode());
    vm.flag.SetValue(false); // the destroyed view let go of the holder
    Step(0.5f);
    EXPECT_EQ(Playing(), 0u);
    EXPECT_LT(Scale(), 1.0f);
}

TEST_F(EnableViewTest, AKeyTheViewModelDoesNotPublishIsReportedAndTheNodeIsLeftAlone)
{
    // Removes the fixture's view first, so that only the one with the unknown key could move the
    // panel or log errors.
    scene.DestroyImmediate(view.GetNode());
    AnimatedEnableView& lost = MakeView("Nope");
    panel.SetLocalScale(Engine::Vec3(0.3f));
    Engine::ScopedLogCapture capture;
    Start(true);
    EXPECT_THAT(capture.Errors(),
                ElementsAre("[ViewModelBase] Exposed observables list does not have a key \"Nope\": FlagVM",
                            "[View.AnimatedEnableView] Could not obtain property Nope from viewmodel "
                            "EnableViewTests.FlagVM"));
    EXPECT_TRUE(lost.IsInitialized());
    vm.flag.SetValue(false);
    Step(0.5f);
    EXPECT_EQ(panel.LocalScale(), Engine::Vec3(0.3f));
}

// Each initialization used to add one more handler to the holder, and the view's end removed one: a write after
// the view was destroyed reached freed memory.
TEST_F(EnableViewTest, ADestroyedViewLeavesNoHandlerHoweverOftenItWasInitialized)
{
    Engine::ScopedLogCapture capture;
    Start(false);
    vm.Initialize();
    vm.Initialize();
    EXPECT_EQ(vm.flag.OnValueChanged().Count(), 1u);
    scene.DestroyImmediate(view.GetNode());
    EXPECT_TRUE(vm.flag.OnValueChanged().Empty());
    vm.flag.SetValue(true);
    Step(0.5f);
    EXPECT_EQ(Scale(), 0.0f);
}

// A show still running from before a re-initialization used to grow the panel back after the snap.
TEST_F(EnableViewTest, AReinitializationDuringAShowSnapsToTheHoldersStateForGood)
{
    Engine::ScopedLogCapture capture;
    // With cleanup first, the write of false goes unheard and Initialize alone has to end the
    // show. Without it, writing true changes nothing and the running show must jump to its end,
    // while writing false starts a hide that the snap must replace.
    struct Case {
        bool cleanupFirst;
        bool holderAtReinitialization;
    } cases[] = {{true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cleanupFirst << c.holderAtReinitialization);
        vm.Cleanup();
        Start(false);
        vm.flag.SetValue(true);
        Step(0.1f);
        if (c.cleanupFirst)
            vm.Cleanup();
        vm.flag.SetValue(c.holderAtReinitialization);
        vm.Initialize();
        ExpectAtRest(c.holderAtReinitialization);
        Step(0.5f);
        ExpectAtRest(c.holderAtReinitialization);
        EXPECT_EQ(Playing(), 0u);
    }
}

TEST(AnimatedEnableViewOnACarrier, PopsUpWhileTheCarrierHoldsItemsAndShrinksWhenItIsEmptied)
{
    using namespace ItemCarryingTests;
    ItemCarryingWorld world;
    ItemStack& stack = world.MakeStack("stack", 2);
    auto& carrier = world.scene.CreateNode("carrier").AddComponentWith<Model::ItemCarrying::ItemCarrier>(
        [&](Model::ItemCarrying::ItemCarrier& created) { created.stack = &stack; });
    auto& vm = world.scene.CreateNode("vm").AddComponentWith<ViewModel::ItemCarrierVM>(
        [&](ViewModel::ItemCarrierVM& created) { created.itemCarrier = &carrier; });
    carrier.onInitialized.Add<&ViewModel::ItemCarrierVM::Initialize>(&vm);
    Engine::Node& badge = world.scene.CreateNode("badge");
    auto& view = world.scene.CreateNode("view").AddComponentWith<AnimatedEnableView>([&](AnimatedEnableView& created) {
        created.propertyID = "Carries items";
        created._mainRectTransform = &badge;
        created.SetBaseVM(&vm);
    });
    world.Step();
    EXPECT_EQ(badge.LocalScale(), Engine::Vec3(0));

    stack.GrabItem(world.MakeItem("a"));
    stack.GrabItem(world.MakeItem("b"));
    for (int i = 0; i < 25; ++i)
        world.Step();
    EXPECT_EQ(badge.LocalScale(), Engine::Vec3(1));

    // Only the item in slot 0 is freed, and the badge is expected to shrink on that alone. The
    // slot must hold an item here, since the result of Item() is dereferenced.
    world.SlotOf(stack, 0).FreeItem(*world.SlotOf(stack, 0).Item());
    for (int i = 0; i < 25; ++i)
        world.Step();
    EXPECT_EQ(badge.LocalScale(), Engine::Vec3(0));
    EXPECT_FALSE(view.CurrentValue());
}

} // namespace
