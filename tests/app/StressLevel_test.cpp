#include "app/StressLevel.h"

#include "app/Game.h"
#include "app/HeadlessRun.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "gameplay/level/Autopilot.h"
#include "persistence/PersistentStateSerializer.h"
#include "persistence/repositories/DictionaryRepository.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> SavedKeys(Engine::Scene& scene)
{
    std::vector<Persistence::PersistentStateSerializer*> serializers;
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        scene.Root(i).GetComponentsInChildren(serializers, true);
    std::vector<std::string> keys;
    for (const auto* serializer : serializers)
        keys.push_back(serializer->Key());
    return keys;
}

// Two yards, the save in memory, every gravekeeper on autopilot.
std::unique_ptr<App::Game> StartTwoYards()
{
    App::GameOptions options;
    options.headless = options.autoplay = true;
    options.stress = 2;
    auto game = std::make_unique<App::Game>(options);
    const Engine::Result<> started = game->Start();
    if (!started || !App::EnableAutopilot(*game)) {
        ADD_FAILURE() << "the stress level did not start: " << started.error;
        return nullptr;
    }
    return game;
}

} // namespace

// Yards share one save: a key two yards both wrote would make one yard restore the other's corpses.
TEST(StressLevel, EveryYardLoadsWithKeysOfItsOwnAndAGravekeeperOnAutopilot)
{
    Engine::ScopedLogCapture capture;
    const std::unique_ptr<App::Game> started = StartTwoYards();
    ASSERT_NE(started, nullptr);
    App::Game& game = *started;
    game.Step(1.0f / 60.0f);
    game.Commit();

    const std::vector<std::string> keys = SavedKeys(game.GetScene());
    const std::set<std::string> unique(keys.begin(), keys.end());
    EXPECT_EQ(unique.size(), keys.size());
    // Two racks, three graves, the memorial and its rest, the stack list, the seeded stacks, the player's
    // column of 8 and the wagon's 12 slots.
    const App::StressSize size;
    EXPECT_EQ(keys.size(), 2u * static_cast<std::size_t>(2 * size.rackSlots + 6 + size.droppedStacks + 8 + 12));
    EXPECT_EQ(game.Stats().restoredStacks, 2u * static_cast<std::size_t>(size.droppedStacks));
    for (const char* yard : {"Yard0/Player", "Yard1/Player"}) {
        Engine::Node* player = game.GetScene().Find(yard);
        ASSERT_NE(player, nullptr) << yard;
        EXPECT_NE(player->GetComponent<Gameplay::Autopilot>(), nullptr) << yard;
    }
    EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

// A second run restores the stacks the first left; only a save without a stack list gets the seeded ones.
TEST(StressLevel, SeedingLeavesAYardThatHasAStackListAlone)
{
    using Record = Persistence::DataAccessObjects::RepositoryDAO;
    Persistence::Repositories::DictionaryRepository<std::string, Record> repository(
        std::make_shared<std::map<std::string, Record>>());
    const auto& text = Persistence::DataAccessObjects::TypeDescriptor::Of<std::string>();
    repository.AddOrUpdate("yard1_dropped_stacks", {&text, Engine::Value(std::string("0@(1.00, 0.05, 2.00)"))});

    App::StressSize size;
    size.yards = 2;
    size.droppedStacks = 3;
    App::StressLevel(size).SeedSave(repository);

    EXPECT_EQ(repository.Get("yard1_dropped_stacks").Data.AsString(), "0@(1.00, 0.05, 2.00)");
    EXPECT_FALSE(repository.Has("yard1_stack_1"));
    EXPECT_TRUE(repository.Has("yard0_stack_2"));
    EXPECT_EQ(repository.Get("yard0_stack_0").Data.AsString(), "Corpse,Corpse,Corpse,Corpse,Corpse,Corpse,Corpse,Corpse");
}

// A gravekeeper looks for corpses only under its own yard's node: corpses of every yard under one node made each
// look cost as much as the whole level.
TEST(StressLevel, ZombiesOfEachYardLeaveTheirCorpsesUnderThatYard)
{
    Engine::ScopedLogCapture capture;
    const std::unique_ptr<App::Game> started = StartTwoYards();
    ASSERT_NE(started, nullptr);
    App::Game& game = *started;
    Engine::Scene& scene = game.GetScene();
    std::map<std::string, std::size_t> mostSeen;
    for (int frame = 0; frame < 3600 && (mostSeen["Yard0"] == 0 || mostSeen["Yard1"] == 0); ++frame) {
        game.Step(1.0f / 60.0f);
        game.Commit();
        for (const char* yard : {"Yard0", "Yard1"}) {
            Engine::Node* loose = scene.Find(std::string(yard) + "/LooseItems");
            ASSERT_NE(loose, nullptr) << yard;
            const Engine::Vec3 centre = scene.Find(yard)->Position();
            for (std::size_t k = 0; k < loose->ChildCount(); ++k) {
                if (loose->Child(k).ActiveInHierarchy()) {
                    EXPECT_LT(Engine::Math::Distance(loose->Child(k).Position(), centre), 40.0f) << yard;
                }
            }
            mostSeen[yard] = std::max(mostSeen[yard], loose->ChildCount());
        }
        ASSERT_EQ(scene.Find("LooseItems"), nullptr) << "frame " << frame;
    }
    EXPECT_GT(mostSeen["Yard0"], 0u);
    EXPECT_GT(mostSeen["Yard1"], 0u);
    EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}
