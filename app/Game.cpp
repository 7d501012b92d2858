#include "app/Game.h"

#include "app/RestoreProblemCounter.h"
#include "app/StressLevel.h"

#include "engine/core/Log.h"
#include "engine/debug/DebugDraw.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/IRecordStore.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/scene_data/SceneLoader.h"
#include "engine/ui/Slider.h"
#include "gameplay/GameComponents.h"
#include "gameplay/PlayerDamage.h"
#include "gameplay/SceneReactionRegistration.h"
#include "gameplay/ZombieHP.h"
#include "gameplay/level/DropStackAction.h"
#include "gameplay/level/LevelRegistration.h"
#include "gameplay/level/Shift.h"
#include "gameplay/level/ZombieSpawner.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/DynamicStackManager.h"
#include "model/item_carrying/ItemCarryingRegistration.h"
#include "persistence/PersistenceRegistration.h"
#include "persistence/PersistentStateSerializer.h"
#include "persistence/settings/CarryableItemsSettings.h"
#include "persistence/settings/PoolingInstaller.h"

#include <fmt/format.h>

#include <cstdlib>
#include <stdexcept>

namespace App {

namespace {

template <class T>
void ForEachComponent(Engine::Scene& scene, const std::function<void(T&)>& visit)
{
    std::vector<T*> found;
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        scene.Root(i).GetComponentsInChildren<T>(found, true);
    for (T* component : found)
        visit(*component);
}

} // namespace

Game::Game(GameOptions gameOptions) : options(std::move(gameOptions)) {}

Game::~Game()
{
    // The scene goes first: its components still call into the services while they are torn down.
    scene.reset();
}

std::filesystem::path Game::FindAssets(const std::string& option)
{
    if (!option.empty())
        return option;
    if (const char* fromEnvironment = std::getenv("GRAVEKEEPER_ASSETS"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return GK_DEFAULT_ASSETS_DIR;
}

// A file that is not a database cannot hold anyone's progress: it is moved aside, never deleted, and a fresh save
// takes its place. Every other failure leaves the file exactly as it was and plays without saving.
Engine::Result<> Game::OpenSave()
{
    using Engine::SqlitePreferenceStore;
    savePath = options.savePath.empty() ? SqlitePreferenceStore::DefaultSavePath()
                                        : std::filesystem::path(options.savePath);
    if (replaySave) {
        // A replay never touches a save file: it plays on the entries and records its recording started with.
        auto memory = std::make_unique<Engine::MemoryPreferenceStore>();
        StoreCopy(*memory, *memory, *replaySave);
        store = std::move(memory);
        savePath = "(the replay's copy of its save)";
        startSave = std::move(*replaySave);
        replaySave.reset();
        WrapStore();
        return {};
    }
    if (options.stress > 0 && options.savePath.empty()) {
        // Tens of thousands of keys of a measuring run have no place in the player's own save.
        notices.push_back("The stress level plays with a save in memory (give --save to keep one).");
        store = std::make_unique<Engine::MemoryPreferenceStore>();
        savePath.clear();
        WrapStore();
        return {};
    }
    auto opened = SqlitePreferenceStore::Open(savePath);
    if (!opened && opened.failure == SqlitePreferenceStore::EOpenFailure::NotADatabase) {
        if (auto moved = SqlitePreferenceStore::MoveAside(savePath)) {
            notices.push_back(fmt::format("The save file \"{}\" is not a database: it was moved aside to \"{}\" and "
                                          "a fresh save was started.",
                                          savePath.string(), moved.movedTo.string()));
            opened = SqlitePreferenceStore::Open(savePath);
        } else {
            notices.push_back(moved.error);
        }
    }
    if (opened) {
        opened.store->KillAfterCommit(options.killAfterCommit);
        store = std::move(opened.store);
        persistent = true;
    } else {
        notices.push_back(opened.error);
        auto memory = std::make_unique<Engine::MemoryPreferenceStore>();
        // A save the game may read but not write still holds the player's world: it plays on from a copy of it.
        Engine::Result<Replay::SaveCopy> copy;
        if (opened.failure == SqlitePreferenceStore::EOpenFailure::NotWritable)
            copy = ReadSave(savePath);
        if (copy && !copy.value.entries.empty()) {
            StoreCopy(*memory, *memory, copy.value);
            startSave = std::move(copy.value);
            notices.push_back("Playing from what the save holds, without saving: progress of this run will not be kept.");
        } else {
            notices.push_back("Playing without saving: progress of this run will not be kept.");
        }
        store = std::move(memory);
        persistent = false;
    }
    if (persistent && KeepsMirror()) {
        Engine::Result<Replay::SaveCopy> read = ReadSave(savePath);
        if (!read)
            return Engine::Failure{std::move(read.error)};
        startSave = std::move(read.value);
    }
    WrapStore();
    return {};
}

// Recorded, replayed and windowed games (whose ring records) hash the save with the world.
bool Game::KeepsMirror() const
{
    return !options.recordPath.empty() || !options.replayPath.empty() || !options.headless;
}

void Game::WrapStore()
{
    Engine::IPreferenceStore* inner = store.get();
    auto* innerRecords = dynamic_cast<Engine::IRecordStore*>(store.get());
    if (KeepsMirror()) {
        mirror = std::make_unique<SaveMirror>(*store, innerRecords, startSave);
        inner = mirror.get();
        innerRecords = mirror.get();
    }
    countingStore = std::make_unique<CountingPreferenceStore>(*inner, innerRecords);
    repository = std::make_unique<Persistence::Repositories::PlayerPrefsRepository>(*countingStore);
    records = countingStore.get();
}

// Read before the save is opened: settings that cannot give every item type its template would restore the
// player's corpses as nothing, and the emptied slots and stacks would be written over the save.
Engine::Result<> Game::LoadItemSettings()
{
    auto loaded = Persistence::Settings::CarryableItemsSettings::LoadFile(assetsPath / "settings/items.json", *templates);
    if (!loaded.Ok()) {
        return Engine::Failure{fmt::format("{}\nThe save was not opened; fix the item settings and start again.",
                                           fmt::join(loaded.errors, "\n"))};
    }
    itemSettings = std::move(loaded.settings);
    return {};
}

void Game::BuildPools() { Persistence::Settings::PoolingInstaller::Install(itemSettings, container, *scene); }

Engine::Result<> Game::Start()
{
    Gameplay::RegisterGameComponents();
    assetsPath = FindAssets(options.assetsPath);
    if (!std::filesystem::is_directory(assetsPath)) {
        return Engine::Failure{fmt::format("{}: the assets folder is missing (set --assets or GRAVEKEEPER_ASSETS)",
                                           assetsPath.string())};
    }
    templates = std::make_unique<Engine::TemplateLibrary>(assetsPath);
    if (Engine::Result<> loaded = LoadItemSettings(); !loaded)
        return loaded;
    if (Engine::Result<> opened = OpenSave(); !opened)
        return opened;

    container.Bind<Persistence::PersistentStateSerializer::StateRepository>(*repository);
    container.Bind<Engine::IRecordStore>(*records);
    Persistence::DeclarePersistenceInjections(container);
    analyticsSettings = Engine::AnalyticsSettings::FromEnvironment();
    container.Bind<Engine::ISocialSdk>(social);
    container.Bind<Engine::IAnalyticsSdk>(analytics);
    container.Bind<Engine::AnalyticsSettings>(analyticsSettings);
    Gameplay::DeclareStartUpInjections(container);
    Model::ItemCarrying::DeclareItemCarryingInjections(container);
    Gameplay::DeclareLevelInjections(container);
    return BuildWorld();
}

Engine::Result<> Game::BuildWorld()
{
    Engine::SceneSettings settings;
    settings.seed = options.seed;
    scene = std::make_unique<Engine::Scene>(settings);
    // Nobody looks at debug lines in a game without a window (its runs and benchmarks): drawing them would only
    // be measured. A window's overlay turns them on.
    if (options.headless)
        scene->System<Engine::DebugDraw>().SetEnabled(false);
    container.Install(*scene);

    BuildPools();

    std::filesystem::path level =
        options.levelPath.empty() ? assetsPath / "levels/graveyard.json" : std::filesystem::path(options.levelPath);
    Engine::SceneLoader loader(templates.get());
    Engine::LoadResult result = options.stress > 0
                                    ? StressLevel(StressSize{.yards = options.stress}).Load(*scene, loader, level, *repository)
                                    : loader.LoadFile(*scene, level);
    if (!result.Ok())
        return Engine::Failure{fmt::format("{}", fmt::join(result.errors, "\n"))};
    WatchStats();
    CountSaved();
    return {};
}

Engine::Result<> Game::Restart()
{
    if (tape) {
        if (tape->Replaying())
            return {}; // only the recording restarts a replay
        tape->Restart();
    }
    return RestartRecorded();
}

Engine::Result<> Game::RestartRecorded()
{
    // The old world goes first, so that nothing it holds writes into the fresh save.
    scene.reset();
    zombieSpawners.clear();
    dropActions.clear();
    shift = nullptr;
    const std::uint64_t restarts = stats.restarts + 1;
    stats = GameStats{};
    stats.restarts = restarts;
    countedRestored = false;
    countingStore->DeleteAll(); // through the mirror, so that a recording sees the fresh save
    Gameplay::Shift::ClearRun(*records);
    // The fresh save is on disk before the new shift's first frame: a game killed right after asking keeps it.
    Engine::Result<> built = BuildWorld();
    (void)Commit();
    return built;
}

Gameplay::Shift* Game::GetShift() const { return shift.Get(); }

void Game::WatchStats()
{
    using Model::ItemCarrying::CarryableItem;
    using Model::ItemCarrying::CarryableItemDump;
    ForEachComponent<CarryableItemDump>(*scene, [this](CarryableItemDump& dump) {
        dump.OnItemDumped.Add(Engine::Delegate<CarryableItem&>::Lambda(this, [this](CarryableItem&) {
            ++stats.itemsDelivered;
        }));
        dump.OnFull.Add(Engine::Delegate<>::Lambda(this, [this] { ++stats.gravesFilled; }));
    });
    ForEachComponent<Gameplay::ZombieSpawner>(*scene, [this](Gameplay::ZombieSpawner& spawner) {
        zombieSpawners.emplace_back(&spawner);
    });
    ForEachComponent<Gameplay::DropStackAction>(*scene, [this](Gameplay::DropStackAction& action) {
        dropActions.emplace_back(&action);
    });
    // The hits themselves: a health bar at zero no longer moves, so its changes stopped counting at twenty.
    ForEachComponent<Gameplay::PlayerDamage>(*scene, [this](Gameplay::PlayerDamage& damage) {
        damage.OnDamageReceived.Add(Engine::Delegate<>::Lambda(this, [this] { ++stats.hitsTaken; }));
    });
    ForEachComponent<Gameplay::Shift>(*scene, [this](Gameplay::Shift& rules) {
        if (!shift)
            shift = &rules;
    });
}

// What the save holds for the level's slots and dumps, read before their starts restore it.
void Game::CountSaved()
{
    using Model::ItemCarrying::CarryableItemSlot;
    ForEachComponent<CarryableItemSlot>(*scene, [this](CarryableItemSlot& slot) {
        auto* serializer = slot.GetComponent<Persistence::PersistentStateSerializer>();
        if (serializer && serializer->StateSerialized())
            ++stats.restoredSlots;
    });
    ForEachComponent<Model::ItemCarrying::CarryableItemDump>(*scene, [this](Model::ItemCarrying::CarryableItemDump& dump) {
        auto* serializer = dump.GetComponent<Persistence::PersistentStateSerializer>();
        if (serializer && serializer->StateSerialized())
            ++stats.restoredDumps;
    });
}

// Dropped stacks are recreated by the manager's start, in the first frame; no drop can come before it ends.
void Game::CountRestored()
{
    ForEachComponent<Model::ItemCarrying::DynamicStackManager>(
        *scene, [this](Model::ItemCarrying::DynamicStackManager& manager) { stats.restoredStacks += manager.Stacks().size(); });
}

void Game::Step(float deltaTime)
{
    if (tape)
        tape->BeforeStep(*this);
    if (!countedRestored) {
        // Everything restores in its start, which the first frame runs. Each entry that could not be restored is
        // reported with its key; the file they came from is named once after them.
        RestoreProblemCounter problems;
        scene->Step(deltaTime);
        countedRestored = true;
        CountRestored();
        if (problems.Count() > 0 && persistent)
            Engine::Log::Error(fmt::format("[Game] The save file \"{}\" holds entries that could not be restored as "
                                           "saved (each is named above). The file is kept; play goes on.",
                                           savePath.string()));
    } else {
        scene->Step(deltaTime);
    }
    std::uint64_t killed = 0;
    for (const auto& spawner : zombieSpawners)
        if (spawner)
            killed += spawner->Killed();
    stats.zombiesKilled = killed;
    std::uint64_t drops = 0;
    for (const auto& action : dropActions)
        if (action)
            drops += action->Drops();
    stats.stacksDropped = drops;
    if (tape)
        tape->AfterStep(*this);
}

Engine::IPreferenceStore::CommitResult Game::Commit()
{
    const auto result = countingStore->Commit();
    if (result.failed && !saveLost) {
        // Also for the screen: the store's log line may be all a player without a terminal would get.
        const auto* sqlite = dynamic_cast<const Engine::SqlitePreferenceStore*>(store.get());
        notices.push_back(fmt::format("The world is no longer being saved: the save file \"{}\" could not be written "
                                      "({}). Free space or check the disk, then start the game again.",
                                      savePath.string(), sqlite ? sqlite->SaveFailure() : "unknown"));
    }
    saveLost = saveLost || result.failed;
    return result;
}

GameWork Game::Work() const
{
    GameWork work;
    if (!scene)
        return work;
    if (const auto* physics = scene->FindSystem<Engine::PhysicsWorld>()) {
        work.collidersSynced = physics->SyncCount();
        work.touchingPairs = physics->ContactCount();
        work.pairsKept = physics->BroadphasePairCount();
    }
    for (const auto& spawner : zombieSpawners)
        if (spawner)
            work.zombiesWalking += spawner->Alive();
    return work;
}

void Game::DropStack()
{
    if (tape) {
        if (tape->Replaying())
            return;
        tape->Drop();
    }
    DropRecordedStack();
}

void Game::DropRecordedStack()
{
    for (const auto& action : dropActions)
        if (action)
            action->Drop();
}

} // namespace App
