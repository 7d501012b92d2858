/*
 * Checks the view model that publishes a carrier's "Carries items" holder. The carrier watches a
 * stack and writes to that holder, and the view model shares it rather than copying it, so its
 * cleanup also resets what the carrier holds. The world is stepped first in each test so that the
 * carrier has started before Initialize.
 */
#include "view_model/ItemCarrierVM.h"

#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemCarryingWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ItemCarryingTests;
using Model::ItemCarrying::ItemCarrier;
using Model::Observable::IObservableProperty;
using ViewModel::ItemCarrierVM;

namespace {

// Initialized in this order: the carrier needs the stack, and the view model needs the carrier.
struct ItemCarrierVMTest : ::testing::Test {
    ItemCarryingWorld world;
    ItemStack& stack = world.MakeStack("stack", 2);
    ItemCarrier& carrier = MakeCarrier();
    ItemCarrierVM& vm = world.scene.CreateNode("vm").AddComponentWith<ItemCarrierVM>(
        [&](ItemCarrierVM& created) { created.itemCarrier = &carrier; });

    ItemCarrier& MakeCarrier()
    {
        return world.scene.CreateNode("carrier").AddComponentWith<ItemCarrier>(
            [&](ItemCarrier& created) { created.stack = &stack; });
    }
};

TEST_F(ItemCarrierVMTest, PublishesTheCarriersOwnHolder)
{
    world.Step(); // the carrier starts
    vm.Initialize();
    IObservableProperty<bool>* carries = nullptr;
    ASSERT_TRUE(vm.GetObservable("Carries items", carries));
    EXPECT_EQ(carries, carrier.CarriesItems().get());

    stack.GrabItem(world.MakeItem("item"));
    EXPECT_TRUE(carries->Value());
}

TEST_F(ItemCarrierVMTest, CleanupResetsTheCarriersHolderSilentlyAndTheCarrierKeepsWritingToIt)
{
    world.Step();
    vm.Initialize();
    stack.GrabItem(world.MakeItem("item"));
    int heard = 0;
    carrier.CarriesItems()->OnValueChanged().Add(Engine::Delegate<bool>::Lambda(this, [&](bool) { ++heard; }));

    vm.Cleanup();
    EXPECT_FALSE(carrier.CarriesItems()->Value());
    // The value went from true to false without a notification, although a listener was subscribed
    // up to the cleanup.
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(carrier.CarriesItems()->OnValueChanged().Empty());

    stack.GrabItem(world.MakeItem("second"));
    // Both places of the stack are taken at this point. Emptying and refilling slot 0 changes it
    // again, and the carrier must write true to the very holder that was reset.
    world.SlotOf(stack, 0).FreeItem(*world.SlotOf(stack, 0).Item());
    world.SlotOf(stack, 0).AcceptItem(world.MakeItem("third"));
    EXPECT_TRUE(carrier.CarriesItems()->Value());
}

} // namespace
