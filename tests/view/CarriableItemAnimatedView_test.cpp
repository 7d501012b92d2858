/*
 * Checks how a view moves an item's node when the item changes slots: the item grows in its first
 * slot, flies into a carrier slot or a dump, and jumps from one slot into another that is no
 * carrier slot. Item, view model and view share one node; a slot change passes from the item
 * through the view model to the view, which reports displaced and placed on the slots. A recorder
 * logs these with the item's own changes, and tests compare the order. Views start at a scene
 * step, so tests usually step once before filling a slot.
 */
#include "view/CarriableItemAnimatedView.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "model/item_carrying/ItemCarryingWorld.h"
#include "view_model/CarriableItemVM.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

using namespace ItemCarryingTests;
using testing::ElementsAre;
using ViewModel::CarriableItemVM;

namespace ItemViewTests {

// Behaves as a dump towards the view: takes any number of items and is never occupied.
class DumpDouble : public Engine::Component, public ISlot {
public:
    Engine::Node& Transform() const override { return GetNode(); }
    bool CanAccept(CarryableItem&) const override { return true; }
    // The item's slot is set before the event is raised, so a listener of accepted already sees
    // the new slot. The recorded order of "item slot" and then "accepted" relies on this.
    void AcceptItem(CarryableItem& item) override
    {
        item.SetCurrentSlot(this);
        accepted.Raise(item);
    }
    void FreeItem(CarryableItem& item) override
    {
        item.SetCurrentSlot(nullptr);
        freed.Raise(item);
    }
    Engine::Event<CarryableItem&>& OnItemAccepted() override { return accepted; }
    Engine::Event<CarryableItem&>& OnItemFreed() override { return freed; }
    // Placed and displaced are not raised in this class; they are raised from outside through
    // these references, as the view's reports.
    Engine::Event<CarryableItem&>& OnItemPlaced() override { return placed; }
    Engine::Event<CarryableItem&>& OnItemDisplaced() override { return displaced; }

private:
    Engine::Event<CarryableItem&> accepted, freed, placed, displaced;
};

// The scene sets the view model; this stands in for it.
class ItemView : public View::CarriableItemAnimatedView {
public:
    void Present(ViewModel::Abstract::AViewModelBase& vm) { baseViewModel = &vm; }
};

} // namespace ItemViewTests

namespace {

using ItemViewTests::DumpDouble;
using ItemViewTests::ItemView;

constexpr float kFrame = 0.125f; // exact in binary, so elapsed time adds up without rounding

void ExpectNear(Engine::Vec3 actual, Engine::Vec3 expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation, whatever the sign of the quaternion.
bool SameRotation(Engine::Quat a, Engine::Quat b, float tolerance = 1e-4f)
{
    // For equal unit quaternions the dot product is 1 or -1, which gives 0 here. The tolerance
    // applies to the cosine of half the angle between them: 1e-4 lets about 1.6 degrees pass, 1e-6
    // about 0.16.
    return std::abs(std::abs(glm::dot(a, b)) - 1.0f) < tolerance;
}

// Plain pointers to components that live on a scene's node; they are valid only as long as that
// node is.
struct Presented {
    CarryableItem* item;
    CarriableItemVM* vm;
    ItemView* view;
    Engine::Node& Node() const { return item->GetNode(); }
};

// A scene of items presented by their view models and views, with spies on slots and items.
struct ItemViewWorld {
    ItemCarryingWorld world;
    Engine::Scene& scene = world.scene;
    Recorder recorder;

    // An item with its view model and view on its node; its activation initializes the view model, as the
    // scene's wiring of its events does. The view starts at the next step.
    Presented MakePresentedItem(const std::string& name, float animationTime = 1.0f)
    {
        Presented made{};
        // Held until the function returns, so the handlers and keys below are in place when the
        // item's activation raises onInitialized.
        auto setup = scene.BeginSetup();
        Engine::Node& node = scene.CreateNode(name);
        made.item = &node.AddComponent<CarryableItem>();
        made.vm = &node.AddComponent<CarriableItemVM>();
        made.vm->carryableItem = made.item;
        made.item->onInitialized.Add<&CarriableItemVM::Initialize>(made.vm);
        made.item->onCleanedUp.Add<&CarriableItemVM::Cleanup>(made.vm);
        made.view = &node.AddComponent<ItemView>();
        made.view->Present(*made.vm);
        made.view->lastSlotPropertyID = "Last slot";
        made.view->newSlotPropertyID = "New slot";
        made.view->delayIndexPropertyID = "Delay index";
        made.view->placedCommandID = "Placed";
        made.view->displacedCommandID = "Displaced";
        made.view->AnimationTime = animationTime;
        recorder.Follow(*made.item);
        return made;
    }

    CarryableItemSlot& Slot(const std::string& name, Engine::Vec3 position, bool carrierSlot = false,
                            Engine::Node* parent = nullptr)
    {
        CarryableItemSlot& slot = world.MakeSlot(name);
        if (parent)
            slot.GetNode().SetParent(parent, false);
        // Set after the parent, so the given position is the one the slot ends up with.
        slot.GetNode().SetPosition(position);
        slot.SetIsItemCarrierSlot(carrierSlot);
        recorder.Follow(slot);
        return slot;
    }

    DumpDouble& Dump(Engine::Vec3 position)
    {
        DumpDouble& dump = scene.CreateNode("dump").AddComponent<DumpDouble>();
        dump.GetNode().SetPosition(position);
        recorder.Follow(dump);
        return dump;
    }

    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            scene.Step(kFrame);
    }

    static void Move(CarryableItem& item, ISlot& to)
    {
        // An item without a slot skips the release. Otherwise it passes through a moment with no
        // slot, seen in the records as "item slot:none" followed by the new slot's entry.
        if (ISlot* from = item.CurrentSlot())
            from->FreeItem(item);
        to.AcceptItem(item);
    }

    // An item already shown in its first slot, with the notifications of getting there forgotten.
    Presented PlacedItemIn(CarryableItemSlot& slot, float animationTime = 1.0f)
    {
        Presented presented = MakePresentedItem("item", animationTime);
        Step();
        slot.AcceptItem(*presented.item);
        // One frame ends the delay and 8 of 0.125 seconds make up the default animation time of 1
        // second, so 12 frames leave 3 to spare. An animation time above 1.375 seconds would need
        // more.
        Step(12);
        recorder.Take();
        return presented;
    }
};

// The helpers are a base of the fixture and also a type of their own, so a test can build further
// separate worlds for repeated runs.
struct ItemViewTest : ::testing::Test, ItemViewWorld {};

TEST_F(ItemViewTest, AnItemEnteringItsFirstSlotStartsAtTheSpawnScaleAndGrowsToWorldScaleOne)
{
    Presented p = MakePresentedItem("item");
    Engine::Node& slotParent = scene.CreateNode("parent");
    // The parent's scale of 4 tells world scale from local scale: for a world scale of 1 the
    // item's local scale must end at 0.25.
    slotParent.SetLocalScale(Engine::Vec3(4));
    CarryableItemSlot& slot = Slot("S", {3, 0, 0}, false, &slotParent);
    slot.GetNode().SetRotation(Engine::Math::AngleAxis(40, Engine::Math::Up));
    Step();

    slot.AcceptItem(*p.item);
    EXPECT_EQ(p.Node().LocalScale(), Engine::Vec3(0));
    Step(); // the delay of 0 ends: the node joins its slot; the empty previous slot tells nobody
    EXPECT_EQ(p.Node().Parent(), &slot.GetNode());
    // Four of the eight flight frames bring the world scale to 0.5; after seven nothing is
    // reported yet, and the eighth lands the item and raises placed.
    Step(4);
    EXPECT_NEAR(p.Node().LossyScale().x, 0.5f, 1e-5f);
    Step(3);
    EXPECT_THAT(recorder.Take(), ElementsAre("item slot:S", "S accepted:item"));

    Step();
    EXPECT_THAT(recorder.Take(), ElementsAre("S placed:item"));
    EXPECT_EQ(p.Node().LocalPosition(), Engine::Vec3(0));
    ExpectNear(p.Node().LossyScale(), Engine::Vec3(1), 1e-6f);
    EXPECT_TRUE(SameRotation(p.Node().Rotation(), slot.GetNode().Rotation()));
    Step(10);
    EXPECT_TRUE(recorder.Take().empty());
}

TEST_F(ItemViewTest, APickUpFliesIntoTheCarrierSlotReportingDepartureThenArrival)
{
    CarryableItemSlot& a = Slot("A", {0, 0, 0});
    CarryableItemSlot& b = Slot("B", {0, 2, 5}, true);
    Presented p = PlacedItemIn(a);

    Move(*p.item, b);
    EXPECT_THAT(recorder.Take(), ElementsAre("item slot:none", "A freed:item", "item slot:B", "B accepted:item"));
    Step();
    EXPECT_THAT(recorder.Take(), ElementsAre("A displaced:item"));
    // The frame that reported the departure is not part of the flight: 7 more are silent and the
    // next one lands, nine in all.
    Step(7);
    EXPECT_TRUE(recorder.Take().empty());
    Step();
    EXPECT_THAT(recorder.Take(), ElementsAre("B placed:item"));
    EXPECT_EQ(p.Node().Position(), b.GetNode().Position());
}

TEST_F(ItemViewTest, AMoveIntoASlotThatIsNoCarrierSlotIsShownAtOnceDepartureFirst)
{
    CarryableItemSlot& a = Slot("A", {0, 0, 0});
    CarryableItemSlot& b = Slot("B", {4, 1, 0});
    b.GetNode().SetRotation(Engine::Math::AngleAxis(90, Engine::Math::Up));
    Presented p = PlacedItemIn(a);
    p.Node().SetLocalScale(Engine::Vec3(0.7f));
    const Engine::Quat rotation = p.Node().Rotation();

    Move(*p.item, b);
    // Both reports come before "B accepted" because the view reacts to the slot change itself,
    // inside AcceptItem and without a step.
    EXPECT_THAT(recorder.Take(), ElementsAre("item slot:none", "A freed:item", "item slot:B", "A displaced:item",
                                             "B placed:item", "B accepted:item"));
    EXPECT_EQ(p.Node().Parent(), &b.GetNode());
    // Only the position comes from the new slot: the item keeps its own rotation and its world
    // scale of 0.7, though B is turned by 90 degrees.
    ExpectNear(p.Node().Position(), {4, 1, 0});
    EXPECT_TRUE(SameRotation(p.Node().Rotation(), rotation));
    ExpectNear(p.Node().LossyScale(), Engine::Vec3(0.7f));
    Step(12);
    EXPECT_TRUE(recorder.Take().empty());
}

TEST_F(ItemViewTest, FiveItemsUnloadedIntoADumpLeaveOneDelayPerIndexApartAndVanish)
{
    constexpr float kFine = 0.01f;
    ItemStack& stack = world.MakeStack("stack", 5);
    std::vector<Presented> items;
    for (int i = 0; i < 5; ++i) {
        world.SlotOf(stack, i).SetIsItemCarrierSlot(true);
        items.push_back(MakePresentedItem("item" + std::to_string(i)));
    }
    Step();
    for (Presented& p : items)
        stack.GrabItem(*p.item);
    Step(12);
    DumpDouble& dump = Dump({0, 0, 10});

    std::map<std::string, double> left, arrived;
    for (int i = 0; i < 5; ++i)
        world.SlotOf(stack, i).OnItemDisplaced().Add(Engine::Delegate<CarryableItem&>::Lambda(
            this, [&](CarryableItem& item) { left[NameOf(item)] = scene.Time(); }));
    dump.OnItemPlaced().Add(Engine::Delegate<CarryableItem&>::Lambda(
        this, [&](CarryableItem& item) { arrived[NameOf(item)] = scene.Time(); }));

    const double unloaded = scene.Time();
    stack.GiveAllItems(dump);
    for (Presented& p : items)
        EXPECT_EQ(p.item->DelayIndex()->Value(), 0) << "reset when the movement starts";
    // These 2.5 seconds cover the last item, which waits 0.8 seconds and flies for 1.
    for (int frame = 0; frame < 250; ++frame)
        scene.Step(kFine);

    // The sizes are checked first because operator[] below would add a zero for a missing name.
    ASSERT_EQ(left.size(), 5u);
    ASSERT_EQ(arrived.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        const std::string name = "item" + std::to_string(4 - k); // top-most first
        SCOPED_TRACE(name);
        const double start = left[name] - unloaded;
        // The item with index k waits k * 0.2 seconds: item4 goes at once, item2 after 0.4 and
        // item0 after 0.8. A departure happens in a frame, so it may come up to one frame late.
        EXPECT_GE(start, 0.2 * k - 1e-4);
        EXPECT_LE(start, 0.2 * k + kFine + 1e-4);
        EXPECT_NEAR(arrived[name] - left[name], 1.0, kFine + 1e-4);
        Engine::Node& node = items[static_cast<std::size_t>(4 - k)].Node();
        EXPECT_EQ(node.Parent(), &dump.GetNode());
        EXPECT_EQ(node.LossyScale(), Engine::Vec3(0));
    }
}

TEST_F(ItemViewTest, AFlightFollowsItsMovingTargetFrameByFrameWithAFixedTiltAndLandsExactlyOnIt)
{
    CarryableItemSlot& a = Slot("A", {0, 0, 0});
    a.GetNode().SetRotation(Engine::Math::AngleAxis(30, Engine::Math::Right));
    Engine::Node& carrier = scene.CreateNode("carrier");
    carrier.SetLocalScale(Engine::Vec3(2));
    CarryableItemSlot& b = Slot("B", {5, 1, 0}, true, &carrier);
    Presented p = PlacedItemIn(a);
    // The curve rises to 2 at half time and is back at 0 at the end, so the lift shows in flight
    // but does not offset the landing.
    p.view->_curve = Engine::AnimationCurve{{0, 0, 8, 8}, {0.5f, 2, 0, 0}, {1, 0, -8, -8}};
    p.Node().SetLocalScale(Engine::Vec3(0.5f));

    const Engine::Vec3 start = p.Node().Position();
    const Engine::Quat startRotation = p.Node().Rotation();
    Move(*p.item, b);
    Step(); // joins the target, reports leaving; the flight begins with the next frame

    std::optional<Engine::Quat> tilt;
    for (int frame = 1; frame <= 8; ++frame) {
        carrier.Translate({0.3f, 0, 0.2f});
        carrier.SetRotation(Engine::Math::AngleAxis(7.0f * float(frame), Engine::Math::Up));
        Step();
        SCOPED_TRACE(frame);
        const float t = kFrame * float(frame);
        const Engine::Vec3 target = b.GetNode().Position();
        if (frame < 8) {
            // The start stays fixed while the target is read anew each frame. In frame 4, t is
            // 0.5: the item is halfway between its start and where the slot is now, plus 2
            // upwards.
            ExpectNear(p.Node().Position(), start + (target - start) * t + Engine::Vec3(0, p.view->_curve.Evaluate(t), 0));
            EXPECT_NEAR(p.Node().LossyScale().x, 0.5f + 0.5f * t, 1e-5f);
            const Engine::Quat interpolated = Engine::Math::Nlerp(startRotation, b.GetNode().Rotation(), t);
            // Taking the interpolated rotation off the node's leaves the tilt alone. The first
            // frame's value is kept for comparison; a tilt applied on top of the previous frame's
            // would drift away from it.
            const Engine::Quat offset = glm::inverse(interpolated) * p.Node().Rotation();
            if (!tilt)
                tilt = offset;
            EXPECT_TRUE(SameRotation(offset, *tilt)) << "the tilt is a fixed offset, never accumulated";
        }
    }
    EXPECT_THAT(recorder.Take(), ElementsAre("item slot:none", "A freed:item", "item slot:B", "B accepted:item",
                                             "A displaced:item", "B placed:item"));
    ExpectNear(p.Node().Position(), b.GetNode().Position(), 1e-5f);
    EXPECT_TRUE(SameRotation(p.Node().Rotation(), b.GetNode().Rotation(), 1e-6f));
    ExpectNear(p.Node().LossyScale(), Engine::Vec3(1), 1e-6f);
    // Under the carrier's scale of 2, a world scale of 1 needs a local scale of 0.5.
    EXPECT_EQ(p.Node().LocalScale(), Engine::Vec3(0.5f));

    // The tilt was whole degrees about the forward axis, from -10 to 9, then the right axis, from -7 to 6.
    bool matched = false;
    // Tries up to 20 * 14 = 280 combinations. The tolerance has to be this tight: one degree about
    // one axis makes a difference of about 3.8e-5 in this measure, so the default of 1e-4 would
    // accept a neighbour.
    for (int z = -10; z < 10 && !matched; ++z)
        for (int x = -7; x < 7 && !matched; ++x)
            matched = SameRotation(*tilt, Engine::Math::AngleAxis(float(z), Engine::Math::Forward) *
                                              Engine::Math::AngleAxis(float(x), Engine::Math::Right),
                                   1e-6f);
    EXPECT_TRUE(matched);
}

TEST_F(ItemViewTest, TheTiltComesFromTheScenesSeededRandom)
{
    // Each call builds its own world, so nothing carries over from an earlier flight. Of the three
    // steps, one joins the slot and two are flight, hence the interpolation at 2 * 0.125 = 0.25.
    auto tiltOfOneFlight = [](std::uint64_t seed) {
        ItemViewWorld run;
        run.scene.GetRandom().Seed(seed);
        CarryableItemSlot& b = run.Slot("B", {4, 0, 0}, true);
        Presented p = run.MakePresentedItem("item");
        run.Step();
        b.AcceptItem(*p.item);
        run.Step(3);
        const Engine::Quat interpolated = Engine::Math::Nlerp(Engine::Math::Identity, b.GetNode().Rotation(), 2 * kFrame);
        return glm::inverse(interpolated) * p.Node().Rotation();
    };
    EXPECT_TRUE(SameRotation(tiltOfOneFlight(7), tiltOfOneFlight(7), 1e-6f));
    bool anyDiffers = false;
    // Different seeds may still draw the same one of the 280 tilts, so one differing flight among
    // seeds 8 to 11 is enough.
    for (std::uint64_t seed = 8; seed < 12 && !anyDiffers; ++seed)
        anyDiffers = !SameRotation(tiltOfOneFlight(7), tiltOfOneFlight(seed), 1e-6f);
    EXPECT_TRUE(anyDiffers);
}

TEST_F(ItemViewTest, AnInterruptedFlightNeverReportsItsArrivalAndTheNextStartsWhereTheItemIs)
{
    CarryableItemSlot& a = Slot("A", {0, 0, 0});
    CarryableItemSlot& b = Slot("B", {8, 0, 0}, true);
    CarryableItemSlot& c = Slot("C", {0, 0, 8}, true);
    Presented p = PlacedItemIn(a);
    Move(*p.item, b);
    Step(5);
    const Engine::Vec3 midway = p.Node().Position();
    const Engine::Vec3 scale = p.Node().LossyScale();

    Move(*p.item, c);
    Step(); // the new flight joins C and reports leaving B; nothing has moved yet
    ExpectNear(p.Node().Position(), midway);
    ExpectNear(p.Node().LossyScale(), scale);
    Step(10);
    // B gets no placed, since the flight there was cut short, but it still gets displaced once the
    // next one starts.
    EXPECT_THAT(recorder.Take(),
                ElementsAre("item slot:none", "A freed:item", "item slot:B", "B accepted:item", "A displaced:item",
                            "item slot:none", "B freed:item", "item slot:C", "C accepted:item", "B displaced:item",
                            "C placed:item"));
}

TEST_F(ItemViewTest, AFreeDuringTheDelayStopsTheMovementBeforeTheItemLeaves)
{
    CarryableItemSlot& a = Slot("A", {0, 0, 0}, true);
    DumpDouble& dump = Dump({0, 0, 10});
    Presented p = PlacedItemIn(a);
    p.item->DelayIndex()->SetValue(4);

    Move(*p.item, dump);
    // The index is used up as soon as the move is accepted, so a later move does not inherit it;
    // the wait already running keeps its 0.8 seconds.
    EXPECT_EQ(p.item->DelayIndex()->Value(), 0);
    Step(5); // 0.625 of the 0.8 seconds of delay
    dump.FreeItem(*p.item);
    Step(20);
    EXPECT_THAT(recorder.Take(), ElementsAre("item slot:none", "A freed:item", "item slot:dump", "dump accepted:item",
                                             "item slot:none", "dump freed:item"));
    // Having never left, the node is still a child of A, although the item is in no slot.
    EXPECT_EQ(p.Node().Parent(), &a.GetNode());
}

TEST_F(ItemViewTest, AReportThatMovesTheItemAgainDropsTheRestOfTheMove)
{
    CarryableItemSlot& a = Slot("A", {0, 0, 0});
    CarryableItemSlot& b = Slot("B", {0, 0, 4}, true);
    CarryableItemSlot& d = Slot("D", {4, 0, 0});
    Presented p = PlacedItemIn(a, 0.0f);
    bool moved = false;
    // Moves the item from within the report of its departure, while the first move is still under
    // way. The flag limits this to one extra move.
    a.OnItemDisplaced().Add(Engine::Delegate<CarryableItem&>::Lambda(this, [&](CarryableItem& item) {
        if (!std::exchange(moved, true))
            Move(item, d);
    }));

    Move(*p.item, b);
    recorder.Take();
    Step(); // without animation time the flight would land in this frame
    // "B placed" is absent: once the nested move to D returns, the outer one must not go on to
    // land the item in B. D is no carrier slot, so the nested move is complete before the handler
    // returns.
    EXPECT_THAT(recorder.Take(), ElementsAre("A displaced:item", "item slot:none", "B freed:item", "item slot:D",
                                             "B displaced:item", "D placed:item", "D accepted:item"));
    EXPECT_EQ(p.Node().Parent(), &d.GetNode());
    ExpectNear(p.Node().Position(), {4, 0, 0});
}

TEST_F(ItemViewTest, WithoutAnimationTimeAMovementWaitsItsDelayThenLandsAtOnce)
{
    CarryableItemSlot& a = Slot("A", {0, 0, 0}, true);
    DumpDouble& dump = Dump({0, 0, 10});
    // A negative time behaves like none, but the delay still counts: 3 frames are 0.375 of the 0.4
    // seconds, and the fourth passes it, so the item leaves and lands in that one frame.
    Presented p = PlacedItemIn(a, -1.0f);
    p.item->DelayIndex()->SetValue(2); // 0.4 seconds

    Move(*p.item, dump);
    recorder.Take();
    Step(3);
    EXPECT_TRUE(recorder.Take().empty());
    Step();
    EXPECT_THAT(recorder.Take(), ElementsAre("A displaced:item", "dump placed:item"));
    EXPECT_EQ(p.Node().Position(), Engine::Vec3(0, 0, 10));
    EXPECT_EQ(p.Node().LossyScale(), Engine::Vec3(0));
}

TEST_F(ItemViewTest, ChangesNoTransitionCoversFailNamingBothClassesAndStartNothing)
{
    struct Case {
        const char* name;
        bool fromDump;
        const char* message;
    };
    const Case cases[] = {
        {"first place a dump", false,
         "[CarriableAnimatedView] UNKNOWN TRANSITION. LAST SLOT: None NEW SLOT: DumpDouble"},
        {"from a dump into a slot", true,
         "[CarriableAnimatedView] UNKNOWN TRANSITION. LAST SLOT: DumpDouble NEW SLOT: CarryableItemSlot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemViewWorld run;
        CarryableItemSlot& a = run.Slot("A", {0, 0, 0}, true);
        DumpDouble& dump = run.Dump({0, 0, 10});
        Presented p = run.MakePresentedItem("item");
        run.Step();
        ISlot* target = &dump;
        // The item has already been freed when it is offered to the slot, yet the message names
        // the dump: the view goes by the last slot the item was in, not by its current lack of
        // one.
        if (c.fromDump) {
            a.AcceptItem(*p.item);
            run.Step(12);
            Move(*p.item, dump);
            run.Step(12);
            dump.FreeItem(*p.item);
            target = &a;
        }
        const Engine::Vec3 scale = p.Node().LocalScale();
        // The view runs inside the slot change, so its exception comes out of AcceptItem itself.
        try {
            target->AcceptItem(*p.item);
            ADD_FAILURE() << "no exception";
        } catch (const Engine::InvalidOperationException& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // A refused change must leave no waiting movement behind. In the first case the scale
        // tells as well, since an appearance would have set it to 0.
        EXPECT_EQ(run.scene.Routines().Count(), 0u);
        EXPECT_EQ(p.Node().LocalScale(), scale);
    }
}

TEST_F(ItemViewTest, AViewThatStartsAfterTheItemFoundItsSlotShowsThatSlotAtOnce)
{
    CarryableItemSlot& s = Slot("S", {2, 0, 0});
    Presented p = MakePresentedItem("item");
    s.AcceptItem(*p.item); // the view model is initialized; the view has not started
    EXPECT_EQ(p.Node().LocalScale(), Engine::Vec3(1));

    // On starting, the view picks up the slot already set and plays the appearance, instead of
    // waiting for the next change.
    Step();
    EXPECT_EQ(p.Node().LocalScale(), Engine::Vec3(0));
    Step(9);
    EXPECT_THAT(recorder.Take(), ElementsAre("item slot:S", "S accepted:item", "S placed:item"));
}

TEST_F(ItemViewTest, MissingKeysAreReportedAndTheViewGoesOnWithoutThem)
{
    CarryableItemSlot& a = Slot("A", {0, 0, 0});
    Presented p = MakePresentedItem("item");
    // The view looks its keys up when it starts, so changing them before the first step is enough.
    p.view->placedCommandID = "Arrived";
    p.view->newSlotPropertyID = "Slot";
    Engine::ScopedLogCapture capture;
    Step();
    EXPECT_THAT(capture.Errors(),
                ElementsAre("[ViewModelBase] Exposed commands list does not have a key \"Arrived\": CarriableItemVM",
                            "[ViewModelBase] Exposed observables list does not have a key \"Slot\": CarriableItemVM",
                            "[CarriableItemAnimatedView] Could not obtain property Slot from viewmodel "
                            "ViewModel.CarriableItemVM"));
    EXPECT_TRUE(p.view->IsInitialized());
    a.AcceptItem(*p.item);
    Step(12);
    // Without the new slot's property no slot change reaches the view, so the node is not attached
    // to A.
    EXPECT_EQ(p.Node().Parent(), nullptr);
}

TEST_F(ItemViewTest, ACleanupMidFlightLandsSilentlyAndTheNextUseStartsWithAnAppearance)
{
    CarryableItemSlot& a = Slot("A", {0, 0, 0});
    CarryableItemSlot& b = Slot("B", {8, 0, 0}, true);
    CarryableItemSlot& c = Slot("C", {0, 0, 8});
    Presented p = PlacedItemIn(a);
    Move(*p.item, b);
    Step(4);
    recorder.Take();

    p.vm->Cleanup();
    // Cleanup does not stop the flight: the item still lands on B, but "B placed" is no longer
    // reported.
    Step(12);
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_EQ(p.Node().Position(), b.GetNode().Position());

    p.vm->Initialize();
    // C is no carrier slot, so a move from a remembered B would be shown at once. The scale of 0
    // shows that B was forgotten, and no "B displaced" follows either.
    Move(*p.item, c);
    EXPECT_EQ(p.Node().LocalScale(), Engine::Vec3(0));
    Step(12);
    EXPECT_THAT(recorder.Take(), ElementsAre("item slot:none", "B freed:item", "item slot:C", "C accepted:item",
                                             "C placed:item"));
}

} // namespace

namespace {

// A second Initialize used to replace the holders the view was subscribed to, so the item never flew again and
// the view's cleanup unsubscribed from freed holders.
TEST_F(ItemViewTest, ASecondInitializeIsReportedAndTheItemGoesOnFlyingToItsSlots)
{
    CarryableItemSlot& a = Slot("A", {0, 0, 0});
    CarryableItemSlot& b = Slot("B", {0, 2, 5}, true);
    CarryableItemSlot& c = Slot("C", {4, 0, 0});
    Presented p = PlacedItemIn(a);

    const std::size_t listeners = p.item->OnCurrentSlotChanged.Count();
    Engine::ScopedLogCapture capture;
    p.vm->Initialize();
    EXPECT_THAT(capture.Errors(),
                ElementsAre("[ViewModelBase] Initializing a view model that is already initialized: CarriableItemVM"));
    EXPECT_TRUE(recorder.Take().empty()) << "the slot it already shows is not reported again";
    // Compared with the count taken before the second Initialize, so other listeners on the item
    // do not matter.
    EXPECT_EQ(p.item->OnCurrentSlotChanged.Count(), listeners);

    Move(*p.item, b);
    Step(9);
    EXPECT_THAT(recorder.Take(), ElementsAre("item slot:none", "A freed:item", "item slot:B", "B accepted:item",
                                             "A displaced:item", "B placed:item"));
    EXPECT_EQ(p.Node().Position(), b.GetNode().Position());

    // With a Cleanup in between, Initialize takes effect and the view's history starts over: C is
    // treated as a first slot and B gets no displaced.
    p.vm->Cleanup();
    p.vm->Initialize();
    Move(*p.item, c);
    Step(9);
    EXPECT_THAT(recorder.Take(), ElementsAre("item slot:none", "B freed:item", "item slot:C", "C accepted:item",
                                             "C placed:item"));
}

// However often the view hears the initialization, it holds one subscription to the item's holder, which its
// cleanup removes.
TEST_F(ItemViewTest, RepeatedInitializationsLeaveOneSubscriptionThatCleanupRemoves)
{
    CarryableItemSlot& a = Slot("A", {0, 0, 0});
    Presented p = PlacedItemIn(a);
    Engine::ScopedLogCapture capture;
    p.vm->Initialize();
    p.vm->Initialize();

    // The holder is fetched before Cleanup and read again after it, so the view model has to keep
    // it alive through Cleanup.
    Model::Observable::IObservableProperty<Model::ItemCarrying::ISlot*>* newSlot = nullptr;
    ASSERT_TRUE(p.vm->GetObservable("New slot", newSlot));
    EXPECT_EQ(newSlot->OnValueChanged().Count(), 1u);
    p.vm->Cleanup();
    EXPECT_TRUE(newSlot->OnValueChanged().Empty());
}

} // namespace
