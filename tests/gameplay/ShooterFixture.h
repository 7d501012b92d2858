#pragma once

#include "engine/physics/Collider.h"
#include "engine/scene/ObjectTemplate.h"
#include "gameplay/Bullet.h"
#include "gameplay/DetectEnemy.h"
#include "gameplay/Shooting.h"
#include "gameplay/ZombieFixture.h"

#include <memory>
#include <vector>

namespace GameplayTesting {

// A bullet as the scene's template holds one: a Bullet and a collider. Every instance is recorded with the
// frame that made it.
struct BulletTemplate {
    std::vector<Engine::Ref<Engine::Node>> made;
    std::vector<std::int64_t> frames;

    Engine::ObjectTemplate Make()
    {
        return Engine::ObjectTemplate::WithRoot("Bullet", [this](Engine::Node& root) {
            root.AddComponent<Gameplay::Bullet>();
            root.AddComponent<Engine::Collider>().radius = 0.1f;
            made.emplace_back(root);
            frames.push_back(root.GetScene().FrameCount());
        });
    }
};

// A rifleman at the origin facing +z: Shooting, DetectEnemy and a controller on one node, the flash and the
// spawn point below it.
struct ShooterScene : CombatScene {
    ShooterScene()
    {
        auto setup = scene.BeginSetup();
        shooterNode.AddComponent<Engine::Animator>();
        shooting = &shooterNode.AddComponentWith<Gameplay::Shooting>([&](Gameplay::Shooting& s) {
            s._trailPrefab = bullets->Make();
            s._rifleFlash = flash;
            s._bulletSpawnPoint = spawnPoint;
        });
        spawnPoint.SetLocalPosition({0, 1, 0.5f});
        flash.SetActive(false);
        shooting->_onShootingFinished.Add(Engine::Delegate<>::Lambda(this, [this] {
            finished.push_back(scene.FrameCount());
        }));
        setup.Finish();
    }

    Engine::Animator& ShooterAnimator() const { return *shooterNode.GetComponent<Engine::Animator>(); }
    std::size_t LiveBullets() const
    {
        std::size_t count = 0;
        for (const auto& bullet : bullets->made)
            count += bullet ? 1 : 0;
        return count;
    }

    std::shared_ptr<BulletTemplate> bullets = std::make_shared<BulletTemplate>();
    Engine::Node& shooterNode = scene.CreateNode("Rifleman");
    Engine::Node& flash = scene.CreateNode("Flash", &shooterNode);
    Engine::Node& spawnPoint = scene.CreateNode("Muzzle", &shooterNode);
    Gameplay::Shooting* shooting = nullptr;
    std::vector<std::int64_t> finished; // frames in which a burst raised _onShootingFinished
};

} // namespace GameplayTesting
