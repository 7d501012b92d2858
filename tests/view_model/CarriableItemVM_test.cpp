/*
 * Exercises the view model that presents one carryable item. It follows the item's slot changes
 * into "Last slot" and "New slot", publishes the item's own delay index, and offers commands that
 * tell slots of arrivals and departures. The tests change the item or run a command, then read the
 * holders or the recorder's notes. Initialize must run before a key is looked up, and after
 * Cleanup the keys are gone.
 */
#include "view_model/CarriableItemVM.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "model/item_carrying/ItemCarryingWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ItemCarryingTests;
using Model::Observable::IObservableProperty;
using testing::ElementsAre;
using ViewModel::CarriableItemVM;

namespace {

// The members depend on their order, as they are initialized from top to bottom: the world makes
// the item, and the view model is handed that item.
struct CarriableItemVMTest : ::testing::Test {
    ItemCarryingWorld world;
    Recorder recorder;
    CarryableItem& item = world.MakeItem("item");
    CarriableItemVM& vm = MakeVM(&item);
    CarryableItemSlot& a = world.MakeSlot("A");
    CarryableItemSlot& b = world.MakeSlot("B");

    // Assigns the item during creation and leaves Initialize to the test. Null makes a view model
    // without an item.
    CarriableItemVM& MakeVM(CarryableItem* presented)
    {
        return world.scene.CreateNode("vm").AddComponentWith<CarriableItemVM>(
            [&](CarriableItemVM& created) { created.carryableItem = presented; });
    }

    // Records a failure and returns null when the key is missing, so callers that read the result
    // need it to be published.
    IObservableProperty<ISlot*>* Slot(const char* key)
    {
        IObservableProperty<ISlot*>* holder = nullptr;
        EXPECT_TRUE(vm.GetObservable(key, holder));
        return holder;
    }
};

TEST_F(CarriableItemVMTest, AFreeBetweenTwoSlotsKeepsTheLastRealSlot)
{
    vm.Initialize();
    IObservableProperty<ISlot*>* last = Slot("Last slot");
    IObservableProperty<ISlot*>* now = Slot("New slot");
    ASSERT_TRUE(last && now);

    struct Step {
        CarryableItemSlot* slot;
        const char* last;
        const char* now;
    };
    // The third step is the telling one. After A and then no slot, moving to B must report A as
    // the last slot, not the empty one in between.
    const Step steps[] = {{&a, "none", "A"}, {nullptr, "A", "none"}, {&b, "A", "B"}, {&a, "B", "A"}};
    for (const Step& step : steps) {
        item.SetCurrentSlot(step.slot);
        EXPECT_EQ(NameOf(last->Value()), step.last);
        EXPECT_EQ(NameOf(now->Value()), step.now);
    }
}

TEST_F(CarriableItemVMTest, PublishesTheItemsOwnDelayIndexAndStartsEachUseWithEmptySlots)
{
    vm.Initialize();
    item.SetCurrentSlot(&a);
    IObservableProperty<int>* delay = nullptr;
    ASSERT_TRUE(vm.GetObservable("Delay index", delay));
    // The same object, not a copy: a view that writes to it writes to the item.
    EXPECT_EQ(delay, item.DelayIndex().get());

    vm.Cleanup();
    // The item still holds its delay index after the cleanup, which only resets it and drops its
    // listeners.
    EXPECT_EQ(item.DelayIndex()->Value(), 0);
    EXPECT_TRUE(item.DelayIndex()->OnValueChanged().Empty());
    item.SetCurrentSlot(&b); // no longer followed

    vm.Initialize();
    // The item is in B by now, yet the new use starts empty and waits for the next change.
    EXPECT_EQ(Slot("Last slot")->Value(), nullptr);
    EXPECT_EQ(Slot("New slot")->Value(), nullptr);
}

TEST_F(CarriableItemVMTest, CleanupUnpublishesEverythingAfterTellingTheViews)
{
    vm.Initialize();
    IObservableProperty<ISlot*>* now = Slot("New slot");
    now->OnValueChanged().Add(Engine::Delegate<ISlot*>::Lambda(this, [&](ISlot* slot) { recorder.Note("new:" + NameOf(slot)); }));
    // The count of 1 shows that the views are told before the listeners are dropped.
    vm.OnCleanedUp.Add(Engine::Delegate<>::Lambda(this, [&] { recorder.Note("cleaned up, still subscribed:" + std::to_string(now->OnValueChanged().Count())); }));

    vm.Cleanup();
    vm.OnCleanedUp.Clear(); // the spy reads a holder that is gone after this cleanup
    item.SetCurrentSlot(&a);
    // The move to A adds no "new:A" note, so neither the item nor the old holder still reaches the
    // listener.
    EXPECT_THAT(recorder.Take(), ElementsAre("cleaned up, still subscribed:1"));

    Engine::ScopedLogCapture capture;
    IObservableProperty<ISlot*>* gone = nullptr;
    EXPECT_FALSE(vm.GetObservable("New slot", gone));
    // A missing command comes back as an empty delegate, which tests as false. Commands with and
    // without arguments are kept in separate lists, each with its own error text.
    EXPECT_FALSE(vm.GetCommand("Placed"));
    EXPECT_FALSE(vm.GetCommandWithArguments("Displaced"));
    EXPECT_THAT(capture.Errors(),
                ElementsAre("[ViewModelBase] Exposed observables list does not have a key \"New slot\": CarriableItemVM",
                            "[ViewModelBase] Exposed commands list does not have a key \"Placed\": CarriableItemVM",
                            "[ViewModelBase] Exposed commands with arguments list does not have a key \"Displaced\": "
                            "CarriableItemVM"));
}

TEST_F(CarriableItemVMTest, CommandsReportArrivalAndDepartureToTheItem)
{
    recorder.Follow(a);
    recorder.Follow(b);
    vm.Initialize();
    a.AcceptItem(item);
    item.DelayIndex()->SetValue(3);
    // Throws away the notes from placing the item, so that what follows comes from the commands
    // alone.
    recorder.Take();

    vm.GetCommandWithArguments("Displaced")(std::vector<Engine::Value>{Engine::Value(&b)});
    // An empty value stands for no slot. It is accepted, and no slot is told.
    vm.GetCommandWithArguments("Displaced")(std::vector<Engine::Value>{Engine::Value()});
    vm.GetCommand("Placed")();
    // "Displaced" goes to the slot passed as argument, while "Placed" goes to A, the slot the item
    // is in.
    EXPECT_THAT(recorder.Take(), ElementsAre("B displaced:item", "A placed:item"));
    EXPECT_EQ(item.DelayIndex()->Value(), 0);

    // Anything but a slot is refused before the item hears of it.
    const std::vector<Engine::Value> notASlot{Engine::Value(&item.GetNode())};
    EXPECT_THROW(vm.GetCommandWithArguments("Displaced")(notASlot), Engine::InvalidCastException);
    const std::vector<Engine::Value> aNumber{Engine::Value(4)};
    EXPECT_THROW(vm.GetCommandWithArguments("Displaced")(aNumber), Engine::InvalidCastException);
    EXPECT_TRUE(recorder.Take().empty());
}

TEST_F(CarriableItemVMTest, WithoutAnItemItReportsTheMissingDelayIndexAndPublishesItEmpty)
{
    CarriableItemVM& orphan = MakeVM(nullptr);
    Engine::ScopedLogCapture capture;
    orphan.Initialize();
    EXPECT_THAT(capture.Errors(), ElementsAre("[CarriableItemVM] COULD NOT OBTAIN DelayIndex"));
    // Starts out pointing to a real holder, so the null below proves that the lookup wrote it.
    IObservableProperty<int>* delay = &*item.DelayIndex();
    // The key itself is published, so the lookup succeeds and hands back an empty holder.
    EXPECT_TRUE(orphan.GetObservable("Delay index", delay));
    EXPECT_EQ(delay, nullptr);
    orphan.GetCommand("Placed")(); // tells nobody
    orphan.Cleanup();
}

} // namespace
