/*
 * Builds the scene and the zombies that combat tests advance by hand. MakeZombie creates the node
 * tree inside one setup and returns pointers to its parts, so a test can call a component and look
 * at the others. CombatScene registers the combat components before its tests build anything and
 * captures the log for them.
 */
#pragma once

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "gameplay/CombatRegistration.h"
#include "gameplay/MoveTransform.h"
#include "gameplay/ZombieHP.h"

#include <gtest/gtest.h>

namespace GameplayTesting {

// A zombie as the scene builds one: the root walks (MoveTransform), its first child carries the walking
// controller, and a body below carries ZombieHP, its own controller and a skinned mesh.
struct Zombie {
    // These point into the scene and own nothing; they must not be used once the zombie's nodes
    // are destroyed.
    Engine::Node* root = nullptr;
    Engine::Node* model = nullptr;
    Engine::Node* body = nullptr;
    Gameplay::MoveTransform* move = nullptr;
    Gameplay::ZombieHP* hp = nullptr;
    Engine::Animator* walkAnimator = nullptr;
    // Stays null when ZombieOptions::hitAnimator is false, and ZombieHP::animator is then null
    // too.
    Engine::Animator* hitAnimator = nullptr;
    Engine::SkinnedMeshRenderer* mesh = nullptr;
};

inline Engine::AnimationState State(std::string name, float length, bool loop = false)
{
    Engine::AnimationState state;
    state.name = std::move(name);
    state.length = length;
    state.loop = loop;
    return state;
}

inline constexpr Engine::Rgba kSkin{0.2f, 0.6f, 0.2f, 1};

struct ZombieOptions {
    int hp = 1;
    bool hitAnimator = true;
    Engine::Node* target = nullptr;
};

inline Zombie MakeZombie(Engine::Scene& scene, ZombieOptions options = {})
{
    Zombie zombie;
    auto setup = scene.BeginSetup();
    zombie.root = &scene.CreateNode("Zombie");
    zombie.model = &scene.CreateNode("Model", zombie.root);
    zombie.walkAnimator = &zombie.model->AddComponent<Engine::Animator>();
    zombie.body = &scene.CreateNode("Body", zombie.model);
    zombie.mesh = &zombie.body->AddComponent<Engine::SkinnedMeshRenderer>();
    zombie.mesh->GetMaterial().mainColor = kSkin;
    if (options.hitAnimator) {
        zombie.hitAnimator = &zombie.body->AddComponent<Engine::Animator>();
        // ZombieHP tests expect Idle as the current state until the killing hit, so this state has
        // to exist beside death.
        zombie.hitAnimator->AddState(State("Idle", 1, true));
        zombie.hitAnimator->AddState(State("death", 2));
    }
    zombie.hp = &zombie.body->AddComponentWith<Gameplay::ZombieHP>([&](Gameplay::ZombieHP& hp) {
        hp.hp = options.hp;
        hp.animator = zombie.hitAnimator;
    });
    zombie.move = &zombie.root->AddComponentWith<Gameplay::MoveTransform>(
        [&](Gameplay::MoveTransform& move) { move.target = options.target; });
    // Meshes are not gathered yet here: what a test adds below the body before the first step is
    // still found by ZombieHP.
    setup.Finish();
    return zombie;
}

struct CombatScene : testing::Test {
    CombatScene()
    {
        Gameplay::RegisterCombatComponents();
        scene.SetRethrowExceptions(true);
    }
    // At the default of 0.05 s, five steps make 0.25 s, the length of the red half of a hit's
    // flash.
    void Steps(int count, float dt = 0.05f)
    {
        for (int i = 0; i < count; ++i)
            scene.Step(dt);
    }

    Engine::ScopedLogCapture log;
    Engine::Scene scene;
};

} // namespace GameplayTesting
