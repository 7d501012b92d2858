#pragma once

#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "gameplay/level/ZombieSpawner.h"
#include "model/item_carrying/DynamicStack.h"
#include "model/item_carrying/DynamicStackManager.h"
#include "model/item_carrying/ItemStack.h"
#include "support/Recorder.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace AppTesting {

inline constexpr float kFrame = 1.0f / 60.0f;

// The whole game on a save file of its own, stepped in frames of 1/60 s as the headless run does. Scene
// exceptions are rethrown and every error-log line fails the test, so a wiring fault cannot hide.
class GameFixture : public testing::Test {
protected:
    App::GameOptions Options(std::uint64_t seed = 1) const
    {
        App::GameOptions options;
        options.savePath = folder.File().string();
        options.assetsPath = GK_ASSETS_DIR;
        options.seed = seed;
        return options;
    }

    // The previous game, if any, is gone before the next one opens the save.
    void StartGame(const App::GameOptions& options)
    {
        game.reset();
        game = std::make_unique<App::Game>(options);
        const Engine::Result<> started = game->Start();
        ASSERT_TRUE(started) << started.error;
        game->GetScene().SetRethrowExceptions(true);
    }
    void StartGame() { StartGame(Options()); }

    void TearDown() override
    {
        game.reset();
        EXPECT_THAT(log.Errors(), testing::IsEmpty());
    }

    Engine::Scene& Scene() { return game->GetScene(); }

    // A frame as the run loops play it: stepped, then committed to the save.
    void Step()
    {
        game->Step(kFrame);
        game->Commit();
    }
    // Contacts come from physics steps of 0.02 s, which a single frame of 1/60 s may not hold; two always do.
    void StepPhysics()
    {
        Step();
        Step();
    }
    // Teleports the gravekeeper, who touches whatever is in reach there.
    void Stand(Engine::Vec3 at)
    {
        NodeAt("Player").SetPosition(at);
        StepPhysics();
    }
    void Run(float seconds)
    {
        for (int i = 0, frames = static_cast<int>(std::ceil(seconds / kFrame)); i < frames; ++i)
            Step();
    }

    // Throws rather than returning null, so that a renamed node fails the test with its path.
    Engine::Node& NodeAt(std::string_view path)
    {
        Engine::Node* node = Scene().Find(path);
        if (!node)
            throw std::runtime_error("no node " + std::string(path));
        return *node;
    }
    template <class T>
    T& Get(std::string_view path)
    {
        T* component = NodeAt(path).GetComponent<T>();
        if (!component)
            throw std::runtime_error("no component on " + std::string(path));
        return *component;
    }

    int Carried(std::string_view carrier) { return Get<Model::ItemCarrying::ItemStack>(carrier).ItemsInStack(); }

    // Zombies come out of the woods after a few seconds; tests of other things keep them away.
    void CalmTheWoods() { Get<Gameplay::ZombieSpawner>("Woods").maxAlive = 0; }

    Model::ItemCarrying::DynamicStackManager& DroppedStacks()
    {
        return Get<Model::ItemCarrying::DynamicStackManager>("World");
    }

    // Declared before the game, so that handlers the game still holds at its teardown find them alive.
    TestSupport::TempFolder folder;
    Engine::ScopedLogCapture log;
    Testing::Recorder events;
    std::unique_ptr<App::Game> game;
};

} // namespace AppTesting
