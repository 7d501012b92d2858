/*
 * Plays whole games with the autopilot to check two things: that equal seeds and saves give equal
 * runs, and that a save brings back the world it was written from. Autoplayed starts a game on a
 * given save, and the tests move it by calling Step and then Commit for each frame. One test runs
 * two such games in lockstep; the other takes a Keep snapshot, ends the game, and compares it with
 * a snapshot of a new game on the same file. The fixture owns the temporary folder and a log
 * capture that must hold no errors at the end.
 */
#include "app/HeadlessRun.h"

#include "app/Game.h"
#include "app/GameFixture.h"
#include "gameplay/level/Autopilot.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "persistence/PersistentStateSerializer.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

using AppTesting::kFrame;
using Engine::Vec3;
using Model::ItemCarrying::CarryableItemDump;
using Model::ItemCarrying::CarryableItemSlot;
using Persistence::PersistentStateSerializer;

namespace fs = std::filesystem;

// Long enough for the bot to deliver to the graves, for the rifleman to kill and for a drop (the bot drops
// sooner than in a real run).
constexpr int kFrames = 2400;
constexpr float kDropEvery = 15;

// A game the autopilot plays on a save of its own.
class Autoplayed {
public:
    // Failures throw because gtest's ASSERT macros cannot be used in a constructor; the exception
    // then fails the test that was building the object.
    Autoplayed(const fs::path& save, std::uint64_t seed)
    {
        App::GameOptions options;
        options.savePath = save.string();
        options.assetsPath = GK_ASSETS_DIR;
        options.seed = seed;
        game = std::make_unique<App::Game>(options);
        if (Engine::Result<> started = game->Start(); !started)
            throw std::runtime_error(started.error);
        game->GetScene().SetRethrowExceptions(true);
        if (!App::EnableAutopilot(*game))
            throw std::runtime_error("no autopilot");
        // The component is looked up on the Player node only after EnableAutopilot has succeeded,
        // and the new interval has to be in place before the first Step.
        game->GetScene().Find("Player")->GetComponent<Gameplay::Autopilot>()->dropEvery = kDropEvery;
    }

    App::Game& operator*() { return *game; }
    App::Game* operator->() { return game.get(); }
    // The path must name a node in the scene, as the result of Find is used directly.
    Vec3 Where(std::string_view path) { return game->GetScene().Find(path)->Position(); }

    std::unique_ptr<App::Game> game;
};

// Puts eight counters into one string, so a single EXPECT_EQ compares them together and a failure
// prints both runs in full.
std::string Describe(const App::GameStats& s)
{
    return fmt::format("delivered {} filled {} killed {} hits {} dropped {} restored {}/{}/{}", s.itemsDelivered,
                       s.gravesFilled, s.zombiesKilled, s.hitsTaken, s.stacksDropped, s.restoredSlots,
                       s.restoredDumps, s.restoredStacks);
}

// What the save keeps of a scene: the persistent slots' occupancy, the dumps' counts, the dropped stacks.
struct Kept {
    std::vector<std::string> occupiedSlots;
    // The amount is what AmountCanAccept returns, so it goes by the room left and not by the items
    // held.
    std::vector<std::string> dumps; // "path amount"
    // Counts just the dumps whose serializer reports a serialized state, so it can be smaller than
    // dumps.size().
    std::size_t savedDumps = 0;
    std::vector<std::pair<Vec3, int>> stacks;
};

// Collects components root by root into the same two vectors. This counts on
// GetComponentsInChildren adding to them: if it cleared them, only the last root's components
// would be left. The result holds strings, numbers and positions but no pointers into the scene,
// so it can outlive the game.
Kept Keep(Engine::Scene& scene)
{
    Kept kept;
    std::vector<CarryableItemSlot*> slots;
    std::vector<CarryableItemDump*> dumps;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        scene.Root(i).GetComponentsInChildren(slots, true);
        scene.Root(i).GetComponentsInChildren(dumps, true);
    }
    // A slot without a serializer is left out even when occupied, since its content is not
    // expected to come back.
    for (CarryableItemSlot* slot : slots)
        if (slot->GetComponent<PersistentStateSerializer>() && slot->Occupied())
            kept.occupiedSlots.push_back(slot->GetNode().Path());
    for (CarryableItemDump* dump : dumps) {
        kept.dumps.push_back(fmt::format("{} {}", dump->GetNode().Path(), dump->AmountCanAccept()));
        auto* serializer = dump->GetComponent<PersistentStateSerializer>();
        if (serializer && serializer->StateSerialized())
            ++kept.savedDumps;
    }
    auto* manager = scene.Find("World")->GetComponent<Model::ItemCarrying::DynamicStackManager>();
    for (const auto& [index, stack] : manager->Stacks())
        kept.stacks.emplace_back(stack->GetNode().Position(), stack->Stack().ItemsInStack());
    return kept;
}

class HeadlessRun : public testing::Test {
protected:
    // Games local to a test body are destroyed before this runs, so errors logged while they shut
    // down are caught too.
    void TearDown() override { EXPECT_THAT(log.Errors(), testing::IsEmpty()); }

    TestSupport::TempFolder folder;
    Engine::ScopedLogCapture log;
};

struct StartingSave {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ between the cases.
    const char* name;
    bool fromEarlierRun;
};

class SameSeedAndSave : public HeadlessRun, public testing::WithParamInterface<StartingSave> {};

TEST_P(SameSeedAndSave, GiveTheSameRunFrameForFrame)
{
    const fs::path a = folder.File("a.db");
    const fs::path b = folder.File("b.db");
    if (GetParam().fromEarlierRun) {
        const fs::path earlier = folder.File("earlier.db");
        {
            // The inner block ends this game before its save is copied. Each of the compared games
            // gets a copy of its own, so neither can see what the other writes.
            Autoplayed first(earlier, 3);
            for (int frame = 0; frame < kFrames / 2; ++frame) {
                first->Step(kFrame);
                first->Commit();
            }
        }
        fs::copy_file(earlier, a);
        fs::copy_file(earlier, b);
    }
    Autoplayed one(a, 7);
    Autoplayed other(b, 7);
    int firstDifference = -1;
    // Stops at the first frame that differs, so a failure reports where the runs parted. Positions
    // are compared exactly, without a tolerance: even a rounding difference counts.
    for (int frame = 0; frame < kFrames && firstDifference < 0; ++frame) {
        one->Step(kFrame);
        one->Commit();
        other->Step(kFrame);
        other->Commit();
        if (one.Where("Player") != other.Where("Player") || one.Where("Wagon") != other.Where("Wagon") ||
            one->SavesWritten() != other->SavesWritten())
            firstDifference = frame;
    }
    EXPECT_EQ(firstDifference, -1);
    EXPECT_EQ(Describe(one->Stats()), Describe(other->Stats()));
    // A run in which nothing happens would prove nothing.
    EXPECT_GT(one->Stats().itemsDelivered, 0u);
    EXPECT_GT(one->Stats().zombiesKilled, 0u);
    EXPECT_GT(one->Stats().stacksDropped, 0u);
    if (GetParam().fromEarlierRun) {
        EXPECT_GT(one->Stats().restoredSlots, 0u);
        EXPECT_GT(one->Stats().restoredDumps, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(HeadlessRun, SameSeedAndSave,
                         testing::Values(StartingSave{"EmptySave", false}, StartingSave{"SaveOfAnEarlierRun", true}),
                         [](const testing::TestParamInfo<StartingSave>& info) { return std::string(info.param.name); });

TEST_F(HeadlessRun, RunningAgainOnTheSameSaveRestoresWhatTheFirstRunLeft)
{
    const fs::path save = folder.File();
    Kept left;
    {
        // Seed and length chosen so that the run leaves something of every kind: rack contents, grave counts
        // and the memorial's corpse, a dropped stack.
        Autoplayed first(save, 5);
        for (int frame = 0; frame < 2700; ++frame) {
            first->Step(kFrame);
            first->Commit();
        }
        // What the gravekeeper carries is not kept; dropped, it is.
        first->DropStack();
        // The drop gets a frame and a commit of its own before the snapshot is taken and the game
        // ends.
        first->Step(kFrame);
        first->Commit();
        left = Keep(first->GetScene());
    }
    // Guards against empty comparisons: with nothing left behind, the superset check and the loop
    // over stacks below would pass whatever was restored.
    ASSERT_FALSE(left.stacks.empty());
    ASSERT_FALSE(left.occupiedSlots.empty());
    ASSERT_GT(left.savedDumps, 0u);

    App::GameOptions options;
    options.savePath = save.string();
    options.assetsPath = GK_ASSETS_DIR;
    // A single frame, with no autopilot enabled, leaves the restored world almost no time to
    // change before it is compared.
    options.frames = 1;
    options.quiet = true;
    App::Game again(options);
    const Engine::Result<> started = again.Start();
    ASSERT_TRUE(started) << started.error;
    again.GetScene().SetRethrowExceptions(true);
    std::ostringstream out;
    std::ostringstream progress;
    EXPECT_EQ(App::RunHeadless(again, options, out, progress), 0);
    // The grave figure is savedDumps and not dumps.size(), because dumps without a serialized
    // state have nothing to restore.
    EXPECT_THAT(out.str(), testing::HasSubstr(fmt::format(
                               "  restored at start: {} slot contents, {} grave counts, {} dropped stacks\n",
                               left.occupiedSlots.size(), left.savedDumps, left.stacks.size())));

    const Kept restored = Keep(again.GetScene());
    EXPECT_EQ(restored.dumps, left.dumps);
    // Racks emptied by the first run are filled afresh at start; what was there is there again.
    EXPECT_THAT(restored.occupiedSlots, testing::IsSupersetOf(left.occupiedSlots));
    // Fatal on a mismatch, since the loop indexes both vectors with the same i. Pairing by index
    // also needs the manager to list the stacks in the same order in both games.
    ASSERT_EQ(restored.stacks.size(), left.stacks.size());
    for (std::size_t i = 0; i < left.stacks.size(); ++i) {
        EXPECT_LT(glm::length(restored.stacks[i].first - left.stacks[i].first), 1e-3f) << i;
        EXPECT_EQ(restored.stacks[i].second, left.stacks[i].second) << i;
    }
}

} // namespace
