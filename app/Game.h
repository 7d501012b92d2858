#pragma once

#include "app/CountingPreferenceStore.h"
#include "app/GameOptions.h"
#include "app/Replay.h"
#include "app/ReplayTape.h"
#include "app/SaveMirror.h"
#include "engine/core/Result.h"
#include "engine/inject/Container.h"
#include "engine/scene/Scene.h"
#include "engine/scene_data/TemplateLibrary.h"
#include "engine/services/AnalyticsSettings.h"
#include "engine/services/LocalAnalyticsSdk.h"
#include "engine/services/LocalSocialSdk.h"
#include "persistence/repositories/PlayerPrefsRepository.h"
#include "persistence/settings/CarryableItemsSettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class IRecordStore;
}

namespace Gameplay {
class DropStackAction;
class Shift;
class ZombieSpawner;
} // namespace Gameplay

namespace App {

// What a run did, for the summary at its end.
struct GameStats {
    std::uint64_t itemsDelivered = 0;
    std::uint64_t gravesFilled = 0;
    std::uint64_t zombiesKilled = 0;
    std::uint64_t hitsTaken = 0;
    std::uint64_t stacksDropped = 0;
    std::uint64_t restarts = 0;
    // Found in the save at start.
    std::uint64_t restoredSlots = 0;
    std::uint64_t restoredDumps = 0;
    std::uint64_t restoredStacks = 0;
};

// How much the simulation has to do, for relating frame times to the size of a level.
struct GameWork {
    std::uint64_t collidersSynced = 0; // since the start: colliders whose placement was copied into physics
    std::size_t touchingPairs = 0;     // as of the last physics step
    std::size_t pairsKept = 0;         // overlapping boxes someone hears, which the narrow phase looks at
    int zombiesWalking = 0;
};

// The composition root: opens the save, binds the services, builds one pool per item type, loads the level.
// Order matters: the pooling system is initialised before the level is set up, so that no slot or spawner
// starts without its pools.
class Game {
public:
    explicit Game(GameOptions options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Errors name the file and what is wrong. A save file that is not a database is moved aside and a fresh save
    // started; any other save that cannot be used is reported and kept, and the game goes on with a store in
    // memory, so the player can still play.
    Engine::Result<> Start();

    void Step(float deltaTime);

    // Commits the changes the last frame made to the save, in one transaction. Run loops call it once after every
    // Step, and after anything that changes the world between frames. `wrote`: the save file changed (a browser
    // build syncs its file system only then); `failed`: this frame's changes were not saved, because the save has
    // stopped (SaveLost), which was reported once when it happened.
    Engine::IPreferenceStore::CommitResult Commit();
    // A commit failed: the rest of the run is not saved.
    bool SaveLost() const { return saveLost; }
    std::uint64_t SavesFailed() const { return countingStore ? countingStore->FailedWrites() : 0; }
    // Commits that reached the save file, in the run loops and out of them.
    std::uint64_t SaveCommits() const { return countingStore ? countingStore->Commits() : 0; }
    // The game's own records, kept in the save beside the entries.
    // A fresh level on a fresh save, at the player's asking: every saved entry of the world goes and the shift
    // starts over; the best score stays. Fails with the reason when the level cannot be loaded again.
    Engine::Result<> Restart();
    // The level's rules (score, clock, outcome); null on a level without them.
    Gameplay::Shift* GetShift() const;
    Engine::IRecordStore& Records() { return *records; }

    Engine::Scene& GetScene() { return *scene; }
    const GameStats& Stats() const { return stats; }
    GameWork Work() const;
    std::uint64_t SavesWritten() const { return countingStore ? countingStore->Writes() : 0; }
    const std::filesystem::path& SavePath() const { return savePath; }
    const std::filesystem::path& AssetsPath() const { return assetsPath; }
    bool Persistent() const { return persistent; }
    // Lines to show the player: problems with the save, restored state.
    const std::vector<std::string>& Notices() const { return notices; }

    // The gravekeeper drops the whole column at their feet. While a replay plays, only the recording drops.
    void DropStack();

    // Replays. Before Start: the game plays on a save in memory holding these entries, never on a file.
    void PlayOnSave(Replay::SaveCopy save) { replaySave = std::move(save); }
    // The save's entries and records as the game found them; recorded or replayed games and windowed ones only.
    const Replay::SaveCopy& StartSave() const { return startSave; }
    const SaveMirror* Mirror() const { return mirror.get(); }
    void SetTape(std::unique_ptr<ReplayTape> value) { tape = std::move(value); }
    ReplayTape* Tape() const { return tape.get(); }

    static std::filesystem::path FindAssets(const std::string& option);

private:
    Engine::Result<> OpenSave();
    Engine::Result<> LoadItemSettings();
    bool KeepsMirror() const;
    void WrapStore();
    Engine::Result<> BuildWorld();
    void BuildPools();
    void WatchStats();
    void CountSaved();
    void CountRestored();

    GameOptions options;
    std::filesystem::path assetsPath;
    std::filesystem::path savePath;
    bool persistent = false;
    std::vector<std::string> notices;

    std::unique_ptr<Engine::IPreferenceStore> store;
    bool saveLost = false;
    std::unique_ptr<CountingPreferenceStore> countingStore;
    std::unique_ptr<Persistence::Repositories::PlayerPrefsRepository> repository;
    Engine::IRecordStore* records = nullptr; // the store's own, through the counting store

    Engine::LocalAnalyticsSdk analytics;
    Engine::LocalSocialSdk social;
    Engine::AnalyticsSettings analyticsSettings;

    // Declared before the scene: the scene's teardown still reaches the container and the templates.
    Engine::Container container;
    std::unique_ptr<Engine::TemplateLibrary> templates;
    Persistence::Settings::CarryableItemsSettings itemSettings;
    std::unique_ptr<Engine::Scene> scene;

    std::vector<Engine::Ref<Gameplay::ZombieSpawner>> zombieSpawners;
    std::vector<Engine::Ref<Gameplay::DropStackAction>> dropActions;
    Engine::Ref<Gameplay::Shift> shift;
    GameStats stats;
    bool countedRestored = false;

    void DropRecordedStack();
    Engine::Result<> RestartRecorded();
    friend class ReplayTape;
    std::optional<Replay::SaveCopy> replaySave;
    Replay::SaveCopy startSave;
    std::unique_ptr<SaveMirror> mirror;
    std::unique_ptr<ReplayTape> tape;
};

} // namespace App
