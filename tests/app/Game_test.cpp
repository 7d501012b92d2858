#include "app/Game.h"

#include "app/GameFixture.h"
#include "engine/animation/Animator.h"
#include "engine/scene_data/SceneLoader.h"
#include "engine/scene_data/TemplateLibrary.h"
#include "engine/ui/Joystick.h"
#include "gameplay/GameComponents.h"
#include "gameplay/Movement.h"
#include "gameplay/PlayerDamage.h"
#include "gameplay/level/Shift.h"
#include "engine/ui/Slider.h"
#include "gameplay/GraveListener.h"
#include "gameplay/PlayerDamage.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ItemCarrier.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using AppTesting::GameFixture;
using Engine::Vec3;
using Model::ItemCarrying::CarryableItem;
using Model::ItemCarrying::CarryableItemDump;
using Model::ItemCarrying::CarryableItemSlot;
using testing::ElementsAre;
using testing::IsEmpty;

namespace fs = std::filesystem;

std::vector<std::string> SlotsOf(const std::string& holder, int count, int first = 0)
{
    std::vector<std::string> paths;
    for (int i = first; i < first + count; ++i)
        paths.push_back(fmt::format("{}/Slot{}", holder, i));
    return paths;
}

std::vector<std::string> RackSlots()
{
    auto paths = SlotsOf("MorgueWest", 6);
    auto east = SlotsOf("MorgueEast", 6);
    paths.insert(paths.end(), east.begin(), east.end());
    return paths;
}

// The column on the gravekeeper's back, bottom first, as the level wires it.
std::vector<std::string> ColumnSlots()
{
    auto paths = SlotsOf("Column", 7, 1);
    paths.insert(paths.begin(), "Player/Back/Slot0");
    return paths;
}

std::vector<std::string> WagonSlots() { return SlotsOf("Wagon/Bed", 12); }

float Distance(Vec3 a, Vec3 b) { return glm::length(a - b); }

// Where the gravekeeper stands to reach all six corpses of a rack, and where the graves are.
const Vec3 kByWestRack{-8, 0, 7};
const Vec3 kByEastRack{8, 0, 7};
const Vec3 kInGrave0{-6, 0, -9};

class GameLevel : public GameFixture {
protected:
    void SetUp() override
    {
        StartGame();
        CalmTheWoods();
    }

    CarryableItemSlot& Slot(const std::string& path) { return Get<CarryableItemSlot>(path); }

    // Lets the racks' corpses land, then stands the gravekeeper by one rack: each slot in reach gives its
    // corpse at the first contact.
    void TakeRack(Vec3 standAt)
    {
        Run(0.5f);
        Stand(standAt);
    }
};

TEST_F(GameLevel, RackCorpsesFlyFromTheSpawnerIntoTheirSlotsAndArePlaced)
{
    for (const auto& path : RackSlots())
        Slot(path).OnItemPlaced().Add(Engine::Delegate<CarryableItem&>::Lambda(
            this, [this, path](CarryableItem&) { events.Add(path); }));

    Step();
    for (const auto& path : RackSlots()) {
        CarryableItem* item = Slot(path).Item();
        ASSERT_NE(item, nullptr) << path;
        EXPECT_EQ(item->CurrentSlot(), &Slot(path)) << path;
        // Spawned at the rack's centre and at scale 0, it has still to get there.
        EXPECT_LT(item->GetNode().LocalScale().x, 0.1f) << path;
    }
    EXPECT_THAT(events.entries, IsEmpty());

    Run(0.5f);
    EXPECT_THAT(events.entries, testing::UnorderedElementsAreArray(RackSlots()));
    for (const auto& path : RackSlots()) {
        Engine::Node& item = Slot(path).Item()->GetNode();
        EXPECT_LT(Distance(item.Position(), NodeAt(path).Position()), 1e-4f) << path;
        EXPECT_EQ(item.LocalScale(), Vec3(1)) << path;
    }
}

// The summary counted the health bar's changes, and a bar at zero raises none: it stopped at twenty.
TEST_F(GameLevel, EveryHitIsCountedAfterTheHealthBarIsEmpty)
{
    Step();
    auto& damage = Get<Gameplay::PlayerDamage>("Player");
    for (int hit = 0; hit < 100; ++hit)
        damage.ReceiveDamage();
    Step();
    EXPECT_EQ(game->Stats().hitsTaken, 100u);
}

TEST_F(GameLevel, TheJoystickWalksTheGravekeeperToARackWhoseCorpsesFlyOntoTheColumn)
{
    Run(0.5f);
    Engine::Node& player = NodeAt("Player");
    player.SetPosition({-8, 0, 4});
    auto& joystick = Get<Engine::Joystick>("UI/Joystick");
    joystick.SetInput({0, 1});
    for (int frame = 0; frame < 120 && player.Position().z < kByWestRack.z; ++frame)
        Step();
    joystick.SetInput({0, 0});
    StepPhysics();
    EXPECT_NEAR(player.Position().x, -8.0f, 1e-4f);
    ASSERT_GE(player.Position().z, kByWestRack.z);

    EXPECT_EQ(Carried("Player"), 6);
    for (const auto& path : SlotsOf("MorgueWest", 6))
        EXPECT_FALSE(Slot(path).Occupied()) << path;
    EXPECT_TRUE(Get<Model::ItemCarrying::ItemCarrier>("Player").CarriesItems()->Value());

    Run(0.6f);
    const auto column = ColumnSlots();
    for (std::size_t i = 0; i < column.size(); ++i) {
        CarryableItem* item = Slot(column[i]).Item();
        if (i >= 6) {
            EXPECT_EQ(item, nullptr) << column[i];
            continue;
        }
        ASSERT_NE(item, nullptr) << column[i];
        EXPECT_LT(Distance(item->GetNode().Position(), NodeAt(column[i]).Position()), 1e-3f) << column[i];
    }
    // The badge over the gravekeeper's head follows "Carries items".
    EXPECT_EQ(NodeAt("Player/CarryBadge").LocalScale(), Vec3(1));
}

TEST_F(GameLevel, TheWagonTakesTheColumnOverAndFlagsItsCorpsesForTheWagonThenTheGrave)
{
    TakeRack(kByWestRack);
    ASSERT_EQ(Carried("Player"), 6);
    Run(0.5f);

    NodeAt("Wagon").SetPosition(kByWestRack + Vec3(0, 0, -1.5f));
    StepPhysics();
    EXPECT_EQ(Carried("Player"), 0);
    EXPECT_EQ(Carried("Wagon"), 6);
    EXPECT_FALSE(Get<Model::ItemCarrying::ItemCarrier>("Player").CarriesItems()->Value());

    Run(0.6f);
    for (const auto& path : SlotsOf("Wagon/Bed", 6)) {
        CarryableItem* item = Slot(path).Item();
        ASSERT_NE(item, nullptr) << path;
        auto* controller = item->GetNode().GetComponentInChildren<Engine::Animator>();
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(controller->GetBool("Wagon")) << path;
        EXPECT_LT(Distance(item->GetNode().Position(), NodeAt(path).Position()), 1e-3f) << path;
    }

    // Each corpse carries its flags as it leaves the wagon for the grave; the wagon's listener set them first.
    for (const auto& path : WagonSlots())
        Slot(path).OnItemDisplaced().Add(Engine::Delegate<CarryableItem&>::Lambda(this, [this](CarryableItem& item) {
            auto* controller = item.GetNode().GetComponentInChildren<Engine::Animator>();
            events.Add(fmt::format("wagon {} grave {}", controller->GetBool("Wagon"), controller->GetBool("Grave")));
        }));
    NodeAt("Wagon").SetPosition(kInGrave0);
    StepPhysics();
    EXPECT_EQ(Carried("Wagon"), 0);
    EXPECT_EQ(Get<CarryableItemDump>("Grave0").AmountCanAccept(), 2);
    Run(1.5f);
    EXPECT_EQ(events.entries, std::vector<std::string>(6, "wagon false grave true"));
    EXPECT_EQ(game->Stats().itemsDelivered, 6u);
}

TEST_F(GameLevel, AGraveCountsDownAndBuriesEveryCorpseItTakes)
{
    auto& grave = Get<CarryableItemDump>("Grave0");
    grave.OnAmountCanAcceptChanged.Add(Engine::Delegate<std::int32_t>::Lambda(
        this, [this](std::int32_t amount) { events.Add(fmt::format("amount {}", amount)); }));
    grave.OnItemDumped.Add(
        Engine::Delegate<CarryableItem&>::Lambda(this, [this](CarryableItem&) { events.Add("dumped"); }));
    grave.OnFull.Add(Engine::Delegate<>::Lambda(this, [this] { events.Add("full"); }));
    // The level's own handlers of the hole's scene events come first: they show and hide the dust.
    auto& hole = Get<Gameplay::GraveListener>("Grave0/Pit/Hole");
    Engine::Node& dust = NodeAt("Grave0/Dust");
    hole._onCorpsePlaced.Add(Engine::Delegate<>::Lambda(
        this, [this, &dust] { events.Add(fmt::format("buried, dust {}", dust.ActiveSelf())); }));
    hole._onTimerEnds.Add(Engine::Delegate<>::Lambda(
        this, [this, &dust] { events.Add(fmt::format("settled, dust {}", dust.ActiveSelf())); }));

    TakeRack(kByWestRack);
    ASSERT_EQ(Carried("Player"), 6);
    Stand(kInGrave0);
    EXPECT_EQ(Carried("Player"), 0);
    // Counted down at once; the corpses are still on their way.
    EXPECT_THAT(events.entries,
                ElementsAre("amount 7", "amount 6", "amount 5", "amount 4", "amount 3", "amount 2"));
    events.Clear();

    Run(5.0f);
    const auto count = [this](const char* entry) {
        return std::count(events.entries.begin(), events.entries.end(), entry);
    };
    EXPECT_EQ(count("dumped"), 6);
    EXPECT_EQ(count("buried, dust true"), 6);
    EXPECT_EQ(count("settled, dust false"), 6);
    EXPECT_EQ(events.entries.size(), 18u);
    EXPECT_FALSE(dust.ActiveSelf());
    EXPECT_EQ(game->Stats().itemsDelivered, 6u);
    EXPECT_EQ(game->Stats().gravesFilled, 0u);
}

TEST_F(GameLevel, AFullGraveRefusesTheRestUntilItIsDugAfresh)
{
    auto& grave = Get<CarryableItemDump>("Grave0");
    grave.OnFull.Add(Engine::Delegate<>::Lambda(this, [this] { events.Add("full"); }));
    TakeRack(kByWestRack);
    Stand(kInGrave0);
    Stand(kByEastRack);
    ASSERT_EQ(Carried("Player"), 6);

    Stand(kInGrave0);
    EXPECT_EQ(grave.AmountCanAccept(), 0);
    EXPECT_EQ(Carried("Player"), 4);
    EXPECT_EQ(events.entries, std::vector<std::string>{"full"});
    EXPECT_EQ(game->Stats().gravesFilled, 1u);

    // The grave reopens 40 s after it filled; the gravekeeper, still standing in it, unloads the rest.
    Run(39.5f);
    EXPECT_EQ(grave.AmountCanAccept(), 0);
    EXPECT_EQ(Carried("Player"), 4);
    Run(0.6f);
    EXPECT_EQ(grave.AmountCanAccept(), 4);
    EXPECT_EQ(Carried("Player"), 0);
    Run(1.0f);
    EXPECT_EQ(game->Stats().itemsDelivered, 12u);
}

TEST_F(GameLevel, AZombieFallsToTheRiflemansBulletsAndLeavesACorpseToCarry)
{
    auto& woods = Get<Gameplay::ZombieSpawner>("Woods");
    woods.maxAlive = 1;
    woods.firstDelay = 0;
    woods.spawnPoints = {&NodeAt("Woods/North")}; // in the rifleman's range from the start
    StepPhysics();
    ASSERT_NE(Scene().Find("Zombie"), nullptr);

    for (int frame = 0; frame < 300 && game->Stats().zombiesKilled == 0; ++frame)
        Step();
    ASSERT_EQ(game->Stats().zombiesKilled, 1u);
    const auto infos = log.Infos();
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "bullet received"), 2);
    // The body falls a frame after the last bullet.
    StepPhysics();
    const Vec3 fellAt = NodeAt("Zombie").Position();

    Engine::Node& loose = NodeAt("LooseItems");
    ASSERT_EQ(loose.ChildCount(), 1u);
    Engine::Node& corpse = loose.Child(0);
    ASSERT_NE(corpse.GetComponent<CarryableItem>(), nullptr);
    EXPECT_EQ(corpse.GetComponent<CarryableItem>()->CurrentSlot(), nullptr);
    EXPECT_LT(Distance(corpse.Position(), Vec3(fellAt.x, 0, fellAt.z)), 0.1f);

    // The body lies a while, then goes; the corpse stays for the gravekeeper.
    Run(1.0f);
    EXPECT_NE(Scene().Find("Zombie"), nullptr);
    Run(0.7f);
    EXPECT_EQ(Scene().Find("Zombie"), nullptr);
    EXPECT_EQ(woods.Alive(), 0);

    Stand(corpse.Position());
    EXPECT_EQ(Carried("Player"), 1);
    EXPECT_EQ(corpse.GetComponent<CarryableItem>()->CurrentSlot(), &Get<CarryableItemSlot>("Player/Back/Slot0"));
}

// The fences stand 15 m from the middle, 0.3 m thick: a gravekeeper who walks into one for ten seconds, at a low
// or a high frame rate, ends against it and inside the yard; walking aslant he slides along it into the corner.
// The wagon that follows him stops at the fence with all of its bed.
struct FenceCase {
    const char* name;
    Engine::Vec2 stick;
    float framesPerSecond;
};

class GameYard : public GameFixture, public testing::WithParamInterface<FenceCase> {
protected:
    void SetUp() override
    {
        StartGame();
        CalmTheWoods();
    }
};

TEST_P(GameYard, AGravekeeperWalkingIntoAFenceForTenSecondsStaysInsideTheYard)
{
    const FenceCase& c = GetParam();
    Engine::Node& player = NodeAt("Player");
    Get<Engine::Joystick>("UI/Joystick").SetInput(c.stick);
    const float frame = 1 / c.framesPerSecond;
    for (int i = 0, frames = static_cast<int>(10 * c.framesPerSecond); i < frames; ++i)
        game->Step(frame);
    const Vec3 at = player.Position();
    const float inside = 15 - 0.15f - Get<Gameplay::Movement>("Player")._bodyRadius + 1e-3f;
    EXPECT_LE(std::abs(at.x), inside) << at.x;
    EXPECT_LE(std::abs(at.z), inside) << at.z;
    // He got there: against the fence he walked at, and along it as far as his stick leans.
    if (c.stick.x != 0) {
        EXPECT_NEAR(std::abs(at.x), inside, 0.01f);
    }
    if (c.stick.y != 0) {
        EXPECT_NEAR(std::abs(at.z), inside, 0.01f);
    }
    // The wagon trailing him keeps its whole bed inside too.
    const Vec3 wagon = NodeAt("Wagon").Position();
    const float wagonInside = 15 - 0.15f - 1.2f; // its bed is 2.4 m long
    EXPECT_LE(std::abs(wagon.x), wagonInside) << wagon.x;
    EXPECT_LE(std::abs(wagon.z), wagonInside) << wagon.z;
}

INSTANTIATE_TEST_SUITE_P(
    Fences, GameYard,
    testing::Values(FenceCase{"north_at_30", {0, 1}, 30}, FenceCase{"north_at_240", {0, 1}, 240},
                    FenceCase{"south_at_30", {0, -1}, 30}, FenceCase{"south_at_240", {0, -1}, 240},
                    FenceCase{"west_at_30", {-1, 0}, 30}, FenceCase{"west_at_240", {-1, 0}, 240},
                    FenceCase{"east_at_30", {1, 0}, 30}, FenceCase{"east_at_240", {1, 0}, 240},
                    FenceCase{"aslant_into_the_south_east_corner_at_30", {0.5f, -1}, 30},
                    FenceCase{"aslant_into_the_north_west_corner_at_240", {-1, 0.5f}, 240}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameLevel, AColumnDroppedAgainstAFenceLandsInsideTheYard)
{
    TakeRack(kByWestRack);
    ASSERT_EQ(Carried("Player"), 6);
    // Facing north by the west fence, the usual spot (left and behind) lies beyond the fence.
    Engine::Node& player = NodeAt("Player");
    player.SetRotation(Engine::Quat(1, 0, 0, 0));
    player.SetPosition({-14.4f, 0, 3});
    game->DropStack();
    ASSERT_EQ(DroppedStacks().Stacks().size(), 1u);
    const Vec3 at = DroppedStacks().Stacks().begin()->second->GetNode().Position();
    EXPECT_NEAR(at.x, -14.4f + 2.4f, 1e-3f);
    EXPECT_NEAR(at.z, 2, 1e-3f);
}

// A shift on the real level and save: burying scores, the health bar running out ends it, and only Restart
// begins the next one. Each test plays the same start: a rack's six corpses buried, then twenty hits.
class GameShift : public GameFixture {
protected:
    void SetUp() override { StartCalm(); }
    void StartCalm()
    {
        StartGame();
        CalmTheWoods();
    }
    Gameplay::Shift& Rules()
    {
        Gameplay::Shift* rules = game->GetShift();
        if (!rules)
            throw std::runtime_error("the level has no shift");
        return *rules;
    }
    void BuryARack()
    {
        Run(0.5f);
        Stand(kByWestRack);
        Stand(kInGrave0);
        Run(3);
    }
    void HitUntilTheBarRunsOut()
    {
        for (int hit = 0; hit < 20; ++hit)
            Get<Gameplay::PlayerDamage>("Player").ReceiveDamage();
    }
};

TEST_F(GameShift, BuryingScoresAndTheBarRunningOutEndsTheShiftWithTheBestScore)
{
    EXPECT_EQ(Rules().Outcome(), Gameplay::EShiftOutcome::Playing);
    BuryARack();
    EXPECT_EQ(Rules().Score(), 60);
    HitUntilTheBarRunsOut();
    EXPECT_EQ(Rules().Outcome(), Gameplay::EShiftOutcome::Overrun);
    EXPECT_EQ(Rules().Best(), 60);
    EXPECT_TRUE(Rules().NewBest());
    // The world stays as it was until the player asks for another shift.
    Run(1);
    EXPECT_EQ(Get<CarryableItemDump>("Grave0").AmountCanAccept(), 2);
    EXPECT_EQ(Rules().Outcome(), Gameplay::EShiftOutcome::Overrun);
}

TEST_F(GameShift, RestartGivesAFreshLevelOnAFreshSaveAndKeepsTheBestScore)
{
    BuryARack();
    HitUntilTheBarRunsOut();
    NodeAt("Player").SetPosition({5, 0, 5});
    const Engine::Result<> restarted = game->Restart();
    ASSERT_TRUE(restarted) << restarted.error;
    CalmTheWoods();
    Step();
    EXPECT_EQ(Rules().Outcome(), Gameplay::EShiftOutcome::Playing);
    EXPECT_EQ(Rules().Score(), 0);
    EXPECT_EQ(Rules().Best(), 60);
    EXPECT_EQ(Get<CarryableItemDump>("Grave0").AmountCanAccept(), 8);
    EXPECT_EQ(Get<Engine::Slider>("UI/Health").Value(), 1);
    EXPECT_EQ(NodeAt("Player").Position(), Vec3(0));
    EXPECT_EQ(game->Stats().itemsDelivered, 0u);
    // The next start finds the fresh save: nothing of the first shift's world comes back.
    StartCalm();
    Step();
    EXPECT_EQ(game->Stats().restoredDumps, 0u);
    EXPECT_EQ(Get<CarryableItemDump>("Grave0").AmountCanAccept(), 8);
    EXPECT_EQ(Rules().Best(), 60);
    EXPECT_EQ(Rules().Score(), 0);
}

// Nothing is written at exit: a game killed on its end screen, or right after a restart, loses nothing. Each game
// is killed in a child process; the parent holds no game open meanwhile, so that no connection to the save is
// shared across the fork.
TEST_F(GameShift, AGameKilledAtTheEndOrAfterARestartComesBackAsItWas)
{
    game.reset();
    EXPECT_EXIT(
        {
            StartCalm();
            BuryARack();
            HitUntilTheBarRunsOut();
            game->Commit(); // as the run loop does after the frame the hits came in
            std::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    StartCalm();
    Step();
    EXPECT_EQ(Rules().Outcome(), Gameplay::EShiftOutcome::Overrun);
    EXPECT_EQ(Rules().Score(), 60);
    EXPECT_EQ(Rules().Best(), 60);
    EXPECT_EQ(Get<CarryableItemDump>("Grave0").AmountCanAccept(), 2);
    EXPECT_NEAR(Get<Engine::Slider>("UI/Health").Value(), 0, 1e-4f);

    game.reset();
    EXPECT_EXIT(
        {
            StartCalm();
            if (game->Restart())
                std::raise(SIGKILL);
            std::exit(1);
        },
        testing::KilledBySignal(SIGKILL), "");
    StartCalm();
    Step();
    EXPECT_EQ(Rules().Outcome(), Gameplay::EShiftOutcome::Playing);
    EXPECT_EQ(Rules().Score(), 0);
    EXPECT_EQ(Rules().Best(), 60);
    EXPECT_EQ(Get<CarryableItemDump>("Grave0").AmountCanAccept(), 8);
    EXPECT_EQ(Get<Engine::Slider>("UI/Health").Value(), 1);
}

// Restarts use a real SQLite file: the first game is destroyed before the next opens it.
class GameRestart : public GameFixture {
protected:
    void StartCalm(const App::GameOptions& options)
    {
        StartGame(options);
        CalmTheWoods();
    }
};

TEST_F(GameRestart, RackContentsComeBackFromTheSaveFile)
{
    StartCalm(Options());
    Run(0.5f);
    StartCalm(Options());
    Step();
    EXPECT_EQ(game->Stats().restoredSlots, 12u);
    for (const auto& path : RackSlots())
        EXPECT_TRUE(Get<CarryableItemSlot>(path).Occupied()) << path;
}

TEST_F(GameRestart, AGraveCountAndADroppedStackSurviveARestartUntilTheStackIsCollected)
{
    StartCalm(Options());
    Run(0.5f);
    Stand(kByWestRack);
    Stand(kInGrave0);
    Stand(kByEastRack);
    ASSERT_EQ(Carried("Player"), 6);
    // The wagon trails right behind, close enough to stand; a passing wagon would collect the stack.
    NodeAt("Wagon").SetPosition({3, 0, -3});
    Stand({3, 0, 0});
    game->DropStack();
    ASSERT_EQ(DroppedStacks().Stacks().size(), 1u);
    const Vec3 droppedAt = DroppedStacks().Stacks().begin()->second->GetNode().Position();
    EXPECT_LT(Distance(droppedAt, {0.6f, 0.05f, -1.0f}), 1e-4f); // beside and behind, out of reach
    EXPECT_EQ(Carried("Player"), 0);
    Run(0.5f);
    ASSERT_EQ(DroppedStacks().Stacks().size(), 1u);

    StartCalm(Options());
    Step();
    const App::GameStats& restored = game->Stats();
    EXPECT_EQ(restored.restoredSlots, 0u); // both racks were emptied; their starts fill them afresh
    EXPECT_EQ(restored.restoredDumps, 1u);
    EXPECT_EQ(restored.restoredStacks, 1u);
    EXPECT_EQ(Get<CarryableItemDump>("Grave0").AmountCanAccept(), 2);
    EXPECT_EQ(Get<CarryableItemDump>("Grave1").AmountCanAccept(), 10);
    ASSERT_EQ(DroppedStacks().Stacks().size(), 1u);
    Model::ItemCarrying::DynamicStack& stack = *DroppedStacks().Stacks().begin()->second;
    EXPECT_EQ(stack.GetNode().Position(), droppedAt);
    EXPECT_EQ(stack.Stack().ItemsInStack(), 6);

    Stand(droppedAt);
    EXPECT_EQ(Carried("Player"), 6);
    Run(1.0f);
    EXPECT_THAT(DroppedStacks().Stacks(), IsEmpty());

    StartCalm(Options());
    Step();
    EXPECT_EQ(game->Stats().restoredStacks, 0u);
    EXPECT_THAT(DroppedStacks().Stacks(), IsEmpty());
}

TEST_F(GameRestart, AGraveSavedFullStaysFullAndRaisesNoFullAtStart)
{
    App::GameOptions options = Options();
    options.levelPath = GK_TEST_DATA_DIR "/levels/one_grave.json";
    StartGame(options);
    Run(0.5f);
    Stand({0, 0, 4});
    ASSERT_EQ(Carried("Player"), 2);
    Stand({0, 0, -5});
    EXPECT_EQ(Get<CarryableItemDump>("Grave").AmountCanAccept(), 0);
    EXPECT_EQ(game->Stats().gravesFilled, 1u);

    StartGame(options);
    Run(0.5f);
    EXPECT_EQ(game->Stats().restoredDumps, 1u);
    EXPECT_EQ(game->Stats().restoredSlots, 0u);
    EXPECT_EQ(game->Stats().gravesFilled, 0u);
    Stand({0, 0, 4});
    ASSERT_EQ(Carried("Player"), 2);
    Stand({0, 0, -5});
    Run(0.5f);
    EXPECT_EQ(Carried("Player"), 2);
    EXPECT_EQ(Get<CarryableItemDump>("Grave").AmountCanAccept(), 0);
    EXPECT_EQ(game->Stats().itemsDelivered, 0u);
}

TEST_F(GameRestart, AnUnusableSaveLeavesTheGamePlayableButKeepsNothing)
{
    App::GameOptions options = Options();
    options.savePath = folder.Path().string();
    StartCalm(options);
    EXPECT_FALSE(game->Persistent());
    EXPECT_THAT(game->Notices(),
                ElementsAre(fmt::format("[SqlitePreferenceStore] Cannot open the save file \"{}\": it is a folder. "
                                        "Choose a file name for the save.",
                                        folder.Path().string()),
                            "Playing without saving: progress of this run will not be kept."));
    Run(0.5f);
    EXPECT_TRUE(Get<CarryableItemSlot>("MorgueWest/Slot0").Occupied());

    StartCalm(options);
    Step();
    EXPECT_EQ(game->Stats().restoredSlots, 0u);
    EXPECT_TRUE(fs::is_directory(folder.Path()));
    EXPECT_EQ(folder.EntryCount(), 0u);
}

// What `gravekeeper check` runs over the shipped files, and what a broken copy of the level reports.
class GameAssets : public testing::Test {
protected:
    GameAssets() { Gameplay::RegisterGameComponents(); }

    static nlohmann::json Level()
    {
        auto level = Engine::SceneLoader::ReadJson(fs::path(GK_ASSETS_DIR) / "levels/graveyard.json");
        if (!level)
            throw std::runtime_error(level.error);
        return level.value;
    }

    // The JSON path of a top node's component, found by name so that the test follows edits of the level.
    static std::string ComponentPath(const nlohmann::json& level, const std::string& node, const std::string& type)
    {
        const auto& nodes = level.at("nodes");
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            if (nodes[n].at("name") != node)
                continue;
            const auto& components = nodes[n].at("components");
            for (std::size_t c = 0; c < components.size(); ++c)
                if (components[c].at("type") == type)
                    return fmt::format("/nodes/{}/components/{}", n, c);
        }
        throw std::runtime_error("no " + type + " on " + node);
    }

    // A JSON pointer below a top node as messages give it: the node's index followed by its name.
    static std::string AsReported(const std::string& pointer, const std::string& node)
    {
        const std::size_t end = pointer.find('/', std::string_view("/nodes/").size());
        return pointer.substr(0, end) + " (" + node + ")" + pointer.substr(end);
    }

    fs::path Write(const nlohmann::json& document, const std::string& name = "graveyard.json")
    {
        fs::path path = folder.File(name);
        std::ofstream(path) << document.dump(1);
        return path;
    }

    TestSupport::TempFolder folder;
    Engine::TemplateLibrary templates{GK_ASSETS_DIR};
    Engine::SceneLoader loader{&templates};
};

TEST_F(GameAssets, EveryLevelAndTemplateFilePassesTheCheck)
{
    std::vector<fs::path> files{GK_TEST_DATA_DIR "/levels/one_grave.json"};
    for (const char* folderName : {"levels", "templates"})
        for (const auto& entry : fs::directory_iterator(fs::path(GK_ASSETS_DIR) / folderName))
            if (entry.path().extension() == ".json")
                files.push_back(entry.path());
    ASSERT_GE(files.size(), 6u);
    for (const auto& file : files)
        EXPECT_THAT(loader.CheckFile(file), IsEmpty()) << file;
}

struct Breakage {
    const char* what;
    const char* node;
    const char* component;
    // A field of the component, "type" for its type, or a pointer below its fields starting with "/".
    const char* key;
    const char* value; // JSON
    std::string expected;
};

TEST_F(GameAssets, ABrokenCopyOfTheLevelNamesTheFileThePathAndWhatWasExpected)
{
    const Breakage cases[] = {
        {"a node reference to a renamed node", "Player", "Movement", "_joystick", R"("UI/Joystik")",
         R"(no node "UI/Joystik" in this file)"},
        {"a node without the component the field needs", "Player", "ItemCarrier", "stack", R"("Wagon/Bed")",
         R"(node "Wagon/Bed" has no Model.ItemCarrying.ItemStack)"},
        {"a text where a number belongs", "Player", "Movement", "_moveSpeed", R"("fast")",
         R"(expected a number, found the text "fast")"},
        {"an unknown carrier kind", "Player", "ItemCarrier", "carrierType", R"("HEARSE")",
         R"(expected one of PLAYER, WAGON (Model.ItemCarrying.ECarrierType), found the text "HEARSE")"},
        {"a misspelt field", "Player", "Movement", "_speed", "3",
         R"(unknown field "_speed" of Gameplay.Movement (fields: _joystick, _body, _moveSpeed, _distanceToStop, _bodyRadius))"},
        {"an unknown component type", "Player", "Movement", "type", R"("Movemint")",
         R"(unknown component type "Movemint")"},
        {"a scene event calling a missing operation", "Rifleman", "Shooting", "/_onShootingFinished/0/operation",
         R"("StopShootin")", R"(Gameplay.DetectEnemy has no operation "StopShootin")"},
        {"a missing template", "Woods", "ZombieSpawner", "zombiePrefab", R"("templates/zombi.json")",
         "in the template: " + (fs::path(GK_ASSETS_DIR) / "templates/zombi.json").string() + ": cannot open the file"},
    };
    for (const Breakage& broken : cases) {
        SCOPED_TRACE(broken.what);
        nlohmann::json level = Level();
        const std::string component = ComponentPath(level, broken.node, broken.component);
        std::string pointer = component + "/fields/" + broken.key;
        std::string reported = pointer;
        if (std::string_view(broken.key) == "type") {
            pointer = reported = component + "/type";
        } else if (broken.key[0] == '/') {
            pointer = component + "/fields" + broken.key;
            // Errors in a scene event name the call, not its part.
            reported = pointer.substr(0, pointer.rfind('/'));
        }
        level[nlohmann::json::json_pointer(pointer)] = nlohmann::json::parse(broken.value);
        const fs::path file = Write(level);
        EXPECT_THAT(loader.CheckFile(file),
                    ElementsAre(file.string() + ": " + AsReported(reported, broken.node) + ": " + broken.expected));
    }
}

TEST_F(GameAssets, TheGameRefusesToStartOnABrokenLevelAndSaysWhy)
{
    nlohmann::json level = Level();
    const std::string pointer = ComponentPath(level, "Player", "Movement") + "/fields/_joystick";
    level[nlohmann::json::json_pointer(pointer)] = "UI/Joystik";
    const fs::path renamed = Write(level, "renamed.json");
    const fs::path malformed = folder.File("malformed.json");
    std::ofstream(malformed) << "{\"nodes\": [\n{\"name\": \"A\",}\n]}";

    const struct {
        fs::path level;
        std::string error;
    } cases[] = {
        {renamed, renamed.string() + ": " + AsReported(pointer, "Player") + R"(: no node "UI/Joystik" in this file)"},
        {malformed, malformed.string() + ": malformed JSON: [json.exception.parse_error.101] parse error at line 2, "
                                         "column 14: syntax error while parsing object key - unexpected '}'; "
                                         "expected string literal"},
    };
    Engine::ScopedLogCapture quiet;
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.level.string());
        App::GameOptions options;
        options.savePath = folder.File().string();
        options.assetsPath = GK_ASSETS_DIR;
        options.levelPath = broken.level.string();
        App::Game game(options);
        const Engine::Result<> started = game.Start();
        EXPECT_FALSE(started);
        EXPECT_EQ(started.error, broken.error);
    }
}

} // namespace
