/*
 * Checks that combat components can be reached by name, first through the registry and then
 * through a level loaded from JSON. The first test looks up operations that events call by text
 * and compares their argument counts. The second writes a bullet template to a temporary folder,
 * loads a rifleman and a zombie, and only steps the scene, so detection, shooting, hits and death
 * must follow from the wiring in the data. It then plays the rifleman's dying clip to prove that
 * an animation event reaches Die.
 */
#include "gameplay/CombatRegistration.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene_data/EngineComponents.h"
#include "engine/scene_data/SceneLoader.h"
#include "engine/scene_data/TemplateLibrary.h"
#include "gameplay/DetectEnemy.h"
#include "gameplay/ZombieHP.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using testing::ElementsAre;

namespace {

// One operation that data may call by text, with the argument count its registration must report.
// ToggleCanSee is the one entry that takes an argument.
struct OperationCase {
    const char* type;
    const char* operation;
    std::size_t arity;
};

const OperationCase kOperations[] = {
    {"Gameplay.DetectEnemy", "StopShooting", 0}, {"Gameplay.DetectEnemy", "ToggleCanSee", 1},
    {"Gameplay.DetectEnemy", "Die", 0},          {"Gameplay.Shooting", "StopShooting", 0},
    {"Gameplay.ZombieHP", "ReceiveBullet", 0},   {"Gameplay.ZombieHP", "Death", 0},
    {"Gameplay.MoveTransform", "Attack", 0},
};

// A rifleman and a two-hit zombie four units in front of him, wired as a level wires them: the bullet
// listener's event hits the zombie, the end of a burst frees the shooter, and the rifleman's dying clip calls
// Die by an animation event.
constexpr const char* kLevel = R"({"layers": ["trigger"], "nodes": [
  {"name": "Rifleman", "components": [
    {"type": "Animator", "fields": {"states": [
      {"name": "Idle", "length": 1, "loop": true},
      {"name": "Dying", "length": 1, "events": [{"time": 0, "operation": "Die"}]}]}},
    {"type": "Collider", "fields": {"radius": 5}},
    {"type": "Shooting", "fields": {"_trailPrefab": "templates/bullet.json", "_rifleFlash": "Rifleman/Flash",
      "_bulletSpawnPoint": "Rifleman/Muzzle", "_delayBetweenShots": 0.1,
      "_onShootingFinished": [{"node": "Rifleman", "component": "DetectEnemy", "operation": "StopShooting"}]}},
    {"type": "DetectEnemy"}],
   "children": [{"name": "Flash", "active": false}, {"name": "Muzzle", "position": [0, 1, 0.5]}]},
  {"name": "Zombie", "position": [0, 0, 4], "components": [{"type": "MoveTransform"}],
   "children": [{"name": "Model", "components": [{"type": "Animator"}], "children": [
     {"name": "Body", "components": [
       {"type": "SkinnedMeshRenderer"},
       {"type": "Animator", "fields": {"states": [
         {"name": "Walk", "length": 1, "loop": true}, {"name": "death", "length": 2}]}},
       {"type": "Collider", "fields": {"radius": 0.5}},
       {"type": "ZombieHP", "fields": {"hp": 2, "animator": "Zombie/Model/Body"}},
       {"type": "BulletListener", "fields": {"_onBulletHit": [
         {"node": "Zombie/Model/Body", "component": "ZombieHP", "operation": "ReceiveBullet"}]}}]}]}]}]})";

constexpr const char* kBullet = R"({"nodes": [{"name": "Bullet", "components": [
  {"type": "Bullet"}, {"type": "Collider", "fields": {"radius": 0.1}}]}]})";

} // namespace

TEST(CombatRegistration, OperationsCallableByNameAreRegistered)
{
    Gameplay::RegisterCombatComponents();
    for (const OperationCase& c : kOperations) {
        // Names the table row in a failure message, since the assertions below are shared by all
        // rows.
        SCOPED_TRACE(std::string(c.type) + "." + c.operation);
        const Engine::ComponentTypeInfo* type = Engine::ComponentRegistry::Instance().Find(std::string_view(c.type));
        // The pointer is dereferenced on the next line, so a missing type has to end the test here
        // instead of merely being recorded.
        ASSERT_NE(type, nullptr);
        const Engine::OperationInfo* operation = type->FindOperation(c.operation);
        ASSERT_NE(operation, nullptr);
        EXPECT_EQ(operation->arity, c.arity);
    }
}

TEST(CombatRegistration, ALevelFromSceneDataShootsItsZombieDead)
{
    // The level mixes engine types such as Animator with gameplay types such as Shooting, so both
    // sets are registered before the loader meets their names.
    Engine::RegisterEngineComponents();
    Gameplay::RegisterCombatComponents();
    TestSupport::TempFolder assets;
    // An ofstream creates a file but not its folder, so the folder comes first. The temporary
    // stream closes at the end of its statement, which puts the template on disk before anything
    // loads it.
    std::filesystem::create_directories(assets.Path() / "templates");
    std::ofstream(assets.File("templates/bullet.json")) << kBullet;

    // Declared before the scene, so it is destroyed after it and still captures what the scene
    // logs while being torn down.
    Engine::ScopedLogCapture log;
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    Engine::TemplateLibrary templates(assets.Path());
    Engine::SceneLoader loader(&templates);
    auto result = loader.Load(scene, nlohmann::json::parse(kLevel), "level.json");
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);

    // 150 steps of 0.02 s give three seconds. The zombie stands 4 units away, inside the volume of
    // radius 5, so contact exists from the start and no one has to move.
    for (int i = 0; i < 150; ++i)
        scene.Step(scene.FixedDeltaTime());
    auto* zombie = scene.Find("Zombie/Model/Body")->GetComponent<Gameplay::ZombieHP>();
    EXPECT_TRUE(zombie->dead);
    EXPECT_EQ(scene.Find("Zombie/Model/Body")->GetComponent<Engine::Animator>()->CurrentState(), "death");
    // Exactly two entries match the zombie's hp of 2: bullets that strike it after its death must
    // not log again.
    EXPECT_THAT(log.Infos(), ElementsAre("bullet received", "bullet received"));

    Engine::Node& rifleman = *scene.Find("Rifleman");
    // The clip's event sits at time 0, so a single step is enough to deliver it.
    rifleman.GetComponent<Engine::Animator>()->Play("Dying");
    scene.Step(scene.FixedDeltaTime());
    EXPECT_FALSE(rifleman.GetComponent<Gameplay::DetectEnemy>()->canSeeEnemy);
    EXPECT_EQ(log.Infos().back(), "dying");
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}
