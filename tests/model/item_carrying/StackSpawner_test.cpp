#include "model/item_carrying/StackSpawner.h"

#include "SpawnWorld.h"
#include "engine/core/Errors.h"
#include "model/item_carrying/ReturnToPool.h"

#include <gtest/gtest.h>

using namespace ItemCarryingTests;
using Model::ItemCarrying::CarryableItemOnDemandSpawner;
using Model::ItemCarrying::CarryableItemSpawner;
using Model::ItemCarrying::StackSpawner;

TEST(StackSpawner, FillsEveryFreeRecipientOnceAtStart)
{
    SpawnWorld w;
    auto recipients = w.Recipients(4);
    recipients[1]->AcceptItem(w.world.MakeItem("earlier"));
    w.MakeSpawner(recipients, true);
    w.world.Step();

    EXPECT_EQ(SpawnWorld::Held(recipients), (std::vector<std::string>{"corpse 1", "earlier", "corpse 2", "corpse 3"}));
    EXPECT_EQ(w.items.made, 3);
}

namespace {

// Takes an item on its start before reporting itself initialised, as a slot restoring saved contents does.
struct RestoringSlot final : CarryableItemSlot {
    CarryableItem* restored = nullptr;
    void OnStart() override
    {
        AcceptItem(*restored);
        CarryableItemSlot::OnStart();
    }
};

} // namespace

// Filled first and restored afterwards, a recipient would throw; the spawner waits for every recipient.
TEST(StackSpawner, WaitsForRecipientsThatStartLaterAndSpawnsAroundWhatTheyRestored)
{
    SpawnWorld w;
    auto recipients = w.Recipients(2);
    RestoringSlot* late = nullptr;
    CarryableItem& saved = w.world.MakeItem("saved");
    {
        auto setup = w.world.scene.BeginSetup();
        late = &w.world.scene.CreateNode("late").AddComponent<RestoringSlot>();
        late->targetItemTypes = {ECarryable::Corpse};
        late->restored = &saved;
        late->GetNode().SetActive(false); // starts only once activated, after the spawner has started
    }
    recipients.insert(recipients.begin() + 1, Engine::Ref<CarryableItemSlot>(late));
    w.MakeSpawner(recipients, true);
    w.world.Step();
    EXPECT_EQ(w.items.made, 0) << "not every recipient has started";

    late->GetNode().SetActive(true);
    EXPECT_NO_THROW(w.world.Step());
    EXPECT_EQ(SpawnWorld::Held(recipients), (std::vector<std::string>{"corpse 1", "saved", "corpse 2"}));
}

// A recipient that hands every item straight back to its pool stays free: the spawner used to fill it forever.
TEST(StackSpawner, ARecipientThatPassesEveryItemOnGetsOneRoundAndTheSpawnerStops)
{
    SpawnWorld w;
    auto recipients = w.Recipients(3);
    struct PassOn {
        CarryableItemSlot* slot;
        int passed = 0;
        void OnAccepted(CarryableItem& item)
        {
            ++passed;
            slot->FreeItem(item);
            Model::ItemCarrying::ReturnToPool(item);
        }
    } passOn{recipients[1].Get()};
    recipients[1]->OnItemAccepted().Add<&PassOn::OnAccepted>(&passOn);
    w.MakeSpawner(recipients, true);
    w.world.Step();

    EXPECT_EQ(SpawnWorld::Held(recipients), (std::vector<std::string>{"corpse 1", "-", "corpse 2"}));
    EXPECT_EQ(passOn.passed, 1);
    recipients[1]->OnItemAccepted().Remove<&PassOn::OnAccepted>(&passOn);
}
