/*
 * Checks a listener that reacts when a corpse arrives in a grave's slot: one event at once, and a
 * second when a timer ends. Both events are recorded with the number of the frame they were raised
 * in, so the expected strings fix order and timing together. The fixture runs one frame before a
 * test body starts, which is why arrivals read as frame 1.
 */
#include "gameplay/GraveListener.h"

#include "gameplay/ItemFixture.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

struct GraveListenerTest : GameplayTesting::SlotScene {
    GraveListenerTest()
    {
        auto setup = scene.BeginSetup();
        slot = &MakeSlot(grave);
        listener = &grave.AddComponentWith<Gameplay::GraveListener>([this](Gameplay::GraveListener& l) {
            l._slot = slot;
            l._onCorpsePlaced.Add(Engine::Delegate<>::Lambda(this, [this] { Record("placed"); }));
            l._onTimerEnds.Add(Engine::Delegate<>::Lambda(&events, [this] { Record("timer"); }));
        });
        setup.Finish();
        Frames(1);
    }
    // Gives entries such as "timer:3" for a timer event raised in the third frame.
    void Record(const std::string& what) { events.Add(what + ":" + std::to_string(scene.FrameCount())); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            scene.Step(0.25f);
    }
    // Frees the slot again so that another corpse can be accepted within the same frame.
    void ArriveAndLeave(Model::ItemCarrying::CarryableItem& item)
    {
        Arrive(*slot, item);
        slot->FreeItem(item);
    }

    Engine::Node& grave = scene.CreateNode("Grave");
    Model::ItemCarrying::CarryableItemSlot* slot = nullptr;
    Gameplay::GraveListener* listener = nullptr;
};

} // namespace

TEST_F(GraveListenerTest, AnArrivalRaisesAtOnceAndAgainAfterTheTimer)
{
    // Two frames of 0.25 s: an arrival in frame 1 raises the timer event in frame 3, with nothing
    // new in frame 2.
    listener->_timer = 0.5f;
    Arrive(*slot, MakeCorpse("Corpse"));
    EXPECT_THAT(events.entries, ElementsAre("placed:1"));
    EXPECT_THAT(log.Infos(), ElementsAre("coroutine started", "corpse placed"));
    Frames(1);
    EXPECT_THAT(events.entries, ElementsAre("placed:1"));
    Frames(1);
    EXPECT_THAT(events.entries, ElementsAre("placed:1", "timer:3"));
}

TEST_F(GraveListenerTest, AZeroTimerRaisesInTheNextFrameNotInTheHandler)
{
    Arrive(*slot, MakeCorpse("Corpse"));
    EXPECT_THAT(events.entries, ElementsAre("placed:1"));
    Frames(1);
    EXPECT_THAT(events.entries, ElementsAre("placed:1", "timer:2"));
}

TEST_F(GraveListenerTest, QuickArrivalsEachRaiseTheirTimerOnce)
{
    listener->_timer = 0.25f;
    auto& first = MakeCorpse("First");
    auto& second = MakeCorpse("Second");
    ArriveAndLeave(first);
    ArriveAndLeave(second);
    // Both timers are due after one frame. The two extra frames would reveal an event raised a
    // second time.
    Frames(3);
    EXPECT_THAT(events.entries, ElementsAre("placed:1", "placed:1", "timer:2", "timer:2"));
    EXPECT_THAT(log.Infos(),
                ElementsAre("coroutine started", "corpse placed", "coroutine started", "corpse placed"));
}

TEST_F(GraveListenerTest, ReactivationDoesNotDoubleTheReaction)
{
    grave.SetActive(false);
    auto& corpse = MakeCorpse("Corpse");
    // Raised directly on the slot, because the point is whether the listener is still subscribed,
    // not whether the slot accepts the item.
    slot->OnItemPlaced().Raise(corpse); // while inactive: not listening
    EXPECT_TRUE(events.entries.empty());

    grave.SetActive(true);
    ArriveAndLeave(corpse);
    EXPECT_THAT(events.entries, ElementsAre("placed:1"));
    // One reaction writes two lines, so a subscription doubled by the reactivation would give
    // four.
    EXPECT_EQ(log.Infos().size(), 2u);
}
