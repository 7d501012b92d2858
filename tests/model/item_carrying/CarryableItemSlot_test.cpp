#include "model/item_carrying/CarryableItemSlot.h"

#include "ItemCarryingWorld.h"
#include "engine/core/Errors.h"
#include "model/item_carrying/ISlotContentStore.h"

#include <gtest/gtest.h>

using namespace ItemCarryingTests;

namespace {

// Stands in for the saved-contents behaviour, writing into the same log as the events.
class RecordingStore : public Engine::Object, public Model::ItemCarrying::ISlotContentStore {
public:
    explicit RecordingStore(Recorder& recorder) : recorder(recorder) {}
    void SaveContent(ECarryable itemType) override { recorder.Note("save " + Engine::EnumName(itemType)); }
    void RemoveContent() override { recorder.Note("remove"); }

private:
    Recorder& recorder;
};

class CarryableItemSlotTest : public ::testing::Test {
protected:
    Recorder recorder; // outlives the scene and its teardown notifications
    ItemCarryingWorld world;
};

} // namespace

TEST_F(CarryableItemSlotTest, OneMoveRaisesLogicalThenVisualEventsInOrder)
{
    auto& a = world.MakeSlot("A");
    auto& b = world.MakeSlot("B");
    auto& item = world.MakeItem("item");
    a.AcceptItem(item);
    item.DelayIndex()->SetValue(3);
    recorder.Follow(a);
    recorder.Follow(b);
    recorder.Follow(item);

    a.FreeItem(item);
    b.AcceptItem(item);
    EXPECT_FALSE(a.Occupied());
    EXPECT_EQ(b.Item(), &item);
    EXPECT_EQ(item.CurrentSlot(), &b);
    item.Displaced(&a);
    item.Placed();

    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"item slot:none", "A freed:item", "item slot:B",
                                                         "B accepted:item", "A displaced:item", "B placed:item"}));
    EXPECT_EQ(item.DelayIndex()->Value(), 0);
}

TEST_F(CarryableItemSlotTest, ViewReportingArrivalInsideTheSlotChangeComesBeforeTheSlotStoresTheItem)
{
    auto& a = world.MakeSlot("A");
    auto& b = world.MakeSlot("B");
    auto& item = world.MakeItem("item");
    a.AcceptItem(item);
    recorder.Follow(a);
    recorder.Follow(b);
    ISlot* last = &a;
    // A view that shows moves at once: it reports both ends of the move from inside the notification.
    item.OnCurrentSlotChanged.Add(Engine::Delegate<ISlot*>::Lambda(&last, [&](ISlot* slot) {
        if (!slot)
            return;
        recorder.Note(std::string("B occupied:") + (b.Occupied() ? "yes" : "no"));
        item.Displaced(last);
        item.Placed();
        last = slot;
    }));

    a.FreeItem(item);
    b.AcceptItem(item);

    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"A freed:item", "B occupied:no", "A displaced:item",
                                                         "B placed:item", "B accepted:item"}));
    EXPECT_EQ(b.Item(), &item);
}

TEST_F(CarryableItemSlotTest, ContentIsSavedAfterTheItemIsStoredAndRemovedAfterItIsCleared)
{
    RecordingStore store(recorder);
    auto& slot = world.MakeSlot("S");
    slot.serializer = &store;
    auto& item = world.MakeItem("item");
    recorder.Follow(slot);
    recorder.Follow(item);

    slot.AcceptItem(item);
    slot.FreeItem(item);

    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"item slot:S", "save Corpse", "S accepted:item",
                                                         "item slot:none", "remove", "S freed:item"}));
}

TEST_F(CarryableItemSlotTest, FailuresAreDetectedBeforeAnythingChanges)
{
    enum class Action { Accept, Free };
    struct Case {
        const char* name;
        bool slotHoldsItem;
        bool slotTakesType;
        Action action;
        bool offerHeldItem;
        std::string message;
    };
    const Case cases[] = {
        {"accept the held item again", true, true, Action::Accept, true,
         "[CarryableItemSlot] ATTEMPT TO ACCEPT ITEM TO A NON EMPTY SLOT"},
        {"occupation is checked before the type", true, false, Action::Accept, false,
         "[CarryableItemSlot] ATTEMPT TO ACCEPT ITEM TO A NON EMPTY SLOT"},
        {"type not accepted", false, false, Action::Accept, false,
         "[CarryableItemSlot] ATTEMPT TO ACCEPT ITEM Corpse TO A SLOT"},
        {"free from an empty slot", false, true, Action::Free, false,
         "[CarryableItemSlot] ATTEMPT TO FREE ITEM FROM AN EMPTY SLOT"},
        {"free an item held elsewhere", true, true, Action::Free, false,
         "[CarryableItemSlot] ATTEMPT TO FREE ITEM Corpse FROM A SLOT THAT IT DOES NOT BELONG TO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemCarryingWorld caseWorld;
        Recorder log;
        RecordingStore store(log);
        auto& slot = caseWorld.MakeSlot("S");
        auto& elsewhere = caseWorld.MakeSlot("E");
        auto& held = caseWorld.MakeItem("held");
        auto& other = caseWorld.MakeItem("other");
        elsewhere.AcceptItem(other);
        if (c.slotHoldsItem)
            slot.AcceptItem(held);
        if (!c.slotTakesType)
            slot.RemoveTargetItemType(ECarryable::Corpse);
        slot.serializer = &store;
        log.Follow(slot);
        log.Follow(held);
        log.Follow(other);

        CarryableItem& offered = c.offerHeldItem ? held : other;
        try {
            if (c.action == Action::Accept)
                slot.AcceptItem(offered);
            else
                slot.FreeItem(offered);
            ADD_FAILURE() << "no exception";
        } catch (const Engine::InvalidOperationException& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_TRUE(log.Take().empty());
        EXPECT_EQ(slot.Item(), c.slotHoldsItem ? &held : nullptr);
        EXPECT_EQ(held.CurrentSlot(), c.slotHoldsItem ? &slot : nullptr);
        EXPECT_EQ(other.CurrentSlot(), &elsewhere);
    }
}

TEST_F(CarryableItemSlotTest, DestroyedItemLeavesTheSlotFree)
{
    auto& slot = world.MakeSlot("S");
    auto& doomed = world.MakeItem("doomed");
    slot.AcceptItem(doomed);
    world.scene.DestroyImmediate(doomed.GetNode());

    EXPECT_FALSE(slot.Occupied());
    EXPECT_EQ(slot.Item(), nullptr);
    auto& next = world.MakeItem("next");
    EXPECT_TRUE(slot.CanAccept(next));
    slot.AcceptItem(next);
    EXPECT_EQ(slot.Item(), &next);
}

TEST_F(CarryableItemSlotTest, TargetTypesChangeOnlyLaterAcceptance)
{
    auto& slot = world.MakeSlot("S", {});
    auto& item = world.MakeItem("item");
    EXPECT_FALSE(slot.CanAccept(item));

    slot.AddTargetItemType(ECarryable::Corpse);
    slot.AddTargetItemType(ECarryable::Corpse);
    EXPECT_EQ(slot.EffectiveTargetItemTypes(), std::vector<ECarryable>{ECarryable::Corpse});
    slot.AcceptItem(item);

    slot.RemoveTargetItemType(ECarryable::Corpse);
    slot.RemoveTargetItemType(ECarryable::Corpse); // not there any more: nothing happens
    EXPECT_EQ(slot.Item(), &item);
    slot.FreeItem(item);
    EXPECT_FALSE(slot.CanAccept(item));

    slot.RestoreTargetItemTypes(); // back to the designed list, which is empty here
    EXPECT_FALSE(slot.CanAccept(item));
    slot.targetItemTypes = {ECarryable::Corpse};
    slot.RestoreTargetItemTypes();
    EXPECT_TRUE(slot.CanAccept(item));
}

TEST_F(CarryableItemSlotTest, StartMarksTheSlotInitialisedBeforeTellingSubscribers)
{
    auto& slot = world.MakeSlot("S");
    std::vector<bool> seen;
    slot.OnInitializied().Add(Engine::Delegate<>::Lambda(&seen, [&] { seen.push_back(slot.Initialized()); }));
    EXPECT_FALSE(slot.Initialized());
    world.Step();
    EXPECT_EQ(seen, std::vector<bool>{true});
}
