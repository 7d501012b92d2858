/*
 * Drives a GraveLook from a hand-set CarryableItemDump and reads back which nodes are active and
 * how they are scaled. GraveWorld builds a small scene, and the tests then change the dump's
 * remaining amount or raise its events, step the scene so the look can react, and compare. The
 * filled share comes from the amount still accepted against the capacity, except that corpses
 * announced by OnItemAccepted count only once OnItemDumped follows.
 */
#include "gameplay/level/GraveLook.h"

#include "engine/scene/Scene.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemDump.h"

#include <gtest/gtest.h>

using Engine::Node;
using Engine::Vec3;
using Gameplay::GraveLook;
using Model::ItemCarrying::CarryableItemDump;

namespace {

// The scene owns the nodes and components; the raw pointers here are valid only as long as this
// struct lives.
struct GraveWorld {
    explicit GraveWorld(std::int32_t amount, std::int32_t capacity)
    {
        // The setup object lives to the end of the constructor, so the look has its dump, capacity
        // and nodes before setup is over.
        auto setup = scene.BeginSetup();
        Node& grave = scene.CreateNode("Grave");
        dump = &grave.AddComponent<CarryableItemDump>();
        dump->amountCanAccept = amount;
        open = &scene.CreateNode("Open", &grave);
        fill = &scene.CreateNode("Fill", open);
        heap = &scene.CreateNode("Heap", open);
        mound = &scene.CreateNode("Mound", &grave);
        look = &grave.AddComponent<GraveLook>();
        look->dump = dump;
        look->capacity = capacity;
        look->open = open;
        look->closed = mound;
        look->fill = fill;
        look->heap = heap;
    }

    Engine::Scene scene;
    CarryableItemDump* dump = nullptr;
    Node* open = nullptr;
    Node* fill = nullptr;
    Node* heap = nullptr;
    Node* mound = nullptr;
    GraveLook* look = nullptr;
};

} // namespace

TEST(GraveLook, ThePitFillsAsTheDumpCountsDownAndTheMoundTakesItsPlaceWhenFull)
{
    struct Case {
        std::int32_t amount;
        bool open;
        float filled;
        float heapScale;
    };
    // The heap keeps 0.35 of itself until the grave closes.
    for (const Case& c : {Case{8, true, 0, 1}, Case{6, true, 0.25f, 0.8375f}, Case{1, true, 0.875f, 0.43125f},
                          Case{0, false, 1, 0.35f}, Case{-1, true, 0, 1}}) {
        // Each case gets its own world that starts empty at 8 of 8, so nothing carries over from
        // the case before. For amount 6 the share is (8 - 6) / 8 = 0.25 and the heap is 1 - 0.65 *
        // 0.25 = 0.8375. An amount of -1 reads as an empty, open grave, not as an overfull one.
        GraveWorld world(8, 8);
        world.scene.Step(0.016f);
        world.dump->SetAmountCanAccept(c.amount);
        world.scene.Step(0.016f);
        SCOPED_TRACE("amount " + std::to_string(c.amount));
        EXPECT_EQ(world.open->ActiveSelf(), c.open);
        EXPECT_EQ(world.mound->ActiveSelf(), !c.open);
        EXPECT_EQ(world.look->Open(), c.open);
        EXPECT_FLOAT_EQ(world.look->Filled(), c.filled);
        EXPECT_FLOAT_EQ(world.fill->LocalScale().z, c.filled);
        // The fill grows along z alone, so x must keep its full size.
        EXPECT_FLOAT_EQ(world.fill->LocalScale().x, 1);
        EXPECT_FLOAT_EQ(world.heap->LocalScale().y, c.heapScale);
    }
}

TEST(GraveLook, AGraveSavedFullStartsClosedAndOpensAgainWhenItIsDugAfresh)
{
    GraveWorld world(0, 8);
    world.scene.Step(0.016f);
    EXPECT_FALSE(world.open->ActiveSelf());
    EXPECT_TRUE(world.mound->ActiveSelf());

    world.dump->SetAmountCanAccept(8);
    world.scene.Step(0.016f);
    EXPECT_TRUE(world.open->ActiveSelf());
    EXPECT_FALSE(world.mound->ActiveSelf());
    EXPECT_FLOAT_EQ(world.fill->LocalScale().z, 0);
}

TEST(GraveLook, WithoutACapacityTheMostTheDumpWasSeenToTakeIsAWholeGrave)
{
    // With capacity 0 the look measures against the highest amount it has seen. That is 4 here, so
    // 1 left means (4 - 1) / 4 = 0.75. The first step is needed for it to see the 4.
    GraveWorld world(4, 0);
    world.scene.Step(0.016f);
    EXPECT_FLOAT_EQ(world.look->Filled(), 0);
    world.dump->SetAmountCanAccept(1);
    world.scene.Step(0.016f);
    EXPECT_FLOAT_EQ(world.look->Filled(), 0.75f);
}

TEST(GraveLook, ThePitStaysOpenUntilTheLastCorpseHasArrivedAndSettled)
{
    GraveWorld world(2, 2);
    world.look->closeAfter = 0.5f;
    auto& corpse = world.scene.CreateNode("Corpse").AddComponent<Model::ItemCarrying::CarryableItem>();
    world.scene.Step(0.1f);
    // The dump counts each corpse as it takes it; the corpses fly in afterwards.
    for (int i = 0; i < 2; ++i) {
        // Accepted without dumped marks a corpse as still on its way. The amounts go 1, then 0, so
        // the dump is full before anything has landed.
        world.dump->OnItemAccepted().Raise(corpse);
        world.dump->SetAmountCanAccept(1 - i);
    }
    world.scene.Step(0.1f);
    // Taking stops as soon as the count reaches 0, although the pit still looks open and empty.
    EXPECT_FALSE(world.look->Takes());
    EXPECT_TRUE(world.open->ActiveSelf()) << "both corpses are still in the air";
    EXPECT_FLOAT_EQ(world.look->Filled(), 0);

    world.dump->OnItemDumped.Raise(corpse);
    world.scene.Step(0.1f);
    EXPECT_FLOAT_EQ(world.fill->LocalScale().z, 0.5f);
    world.dump->OnItemDumped.Raise(corpse);
    world.scene.Step(0.1f);
    EXPECT_FLOAT_EQ(world.fill->LocalScale().z, 1);
    EXPECT_TRUE(world.open->ActiveSelf()) << "the last one is still dropping in";
    // Five more steps of 0.1 add half a second to the step above, enough to use up closeAfter.
    for (int i = 0; i < 5; ++i)
        world.scene.Step(0.1f);
    EXPECT_FALSE(world.open->ActiveSelf());
    EXPECT_TRUE(world.mound->ActiveSelf());
}
