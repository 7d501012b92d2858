/*
 * Checks how a wagon's listener turns arrivals and departures at its slot into the Wagon and Grave
 * flags of the item's controller. The fixture puts slot and listener on one node and runs a frame;
 * the tests then move items with Arrive and Leave and read the flags.
 */
#include "gameplay/WagonListener.h"

#include "gameplay/ItemFixture.h"

namespace {

struct WagonListenerTest : GameplayTesting::SlotScene {
    WagonListenerTest()
    {
        auto setup = scene.BeginSetup();
        // The slot goes on first, on the same node, because that is where the listener looks for
        // it.
        slot = &MakeSlot(wagon);
        listener = &wagon.AddComponent<Gameplay::WagonListener>();
        setup.Finish();
        scene.Step(0.25f);
    }

    Engine::Node& wagon = scene.CreateNode("Wagon");
    Model::ItemCarrying::CarryableItemSlot* slot = nullptr;
    Gameplay::WagonListener* listener = nullptr;
};

} // namespace

TEST_F(WagonListenerTest, CreationFindsTheSlotOnItsNode)
{
    EXPECT_EQ(listener->Slot(), slot);
}

TEST_F(WagonListenerTest, ArrivalSetsWagonAndLeavingSetsGraveForGood)
{
    auto& corpse = MakeCorpse("Corpse");
    Engine::Animator& controller = ControllerOf(corpse);

    Arrive(*slot, corpse);
    EXPECT_TRUE(controller.GetBool("Wagon"));
    EXPECT_FALSE(controller.GetBool("Grave"));

    Leave(*slot, corpse);
    EXPECT_FALSE(controller.GetBool("Wagon"));
    EXPECT_TRUE(controller.GetBool("Grave"));

    Arrive(*slot, corpse);
    EXPECT_TRUE(controller.GetBool("Wagon"));
    EXPECT_TRUE(controller.GetBool("Grave")) << "a later arrival does not clear Grave";
}

TEST_F(WagonListenerTest, ReactivationListensOnceAndAnInactiveWagonNotAtAll)
{
    auto& corpse = MakeCorpse("Corpse");
    Engine::Animator& controller = ControllerOf(corpse);
    wagon.SetActive(false);
    // The item still reaches the slot; only the listener stays silent while its node is inactive.
    Arrive(*slot, corpse);
    EXPECT_FALSE(controller.GetBool("Wagon"));

    wagon.SetActive(true);
    // One handler per event shows that switching the wagon off and on does not subscribe twice.
    EXPECT_EQ(slot->OnItemPlaced().Count(), 1u);
    EXPECT_EQ(slot->OnItemDisplaced().Count(), 1u);
}

TEST_F(WagonListenerTest, AnItemWithoutAControllerIsLeftAlone)
{
    Engine::Node& bare = scene.CreateNode("Bare");
    auto& item = bare.AddComponent<Model::ItemCarrying::CarryableItem>();
    Arrive(*slot, item);
    Leave(*slot, item);
    // With no flags to read, an empty error log is the evidence.
    EXPECT_TRUE(log.Errors().empty());
}
