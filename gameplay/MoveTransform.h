#pragma once

#include "engine/animation/Animator.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/time/Routine.h"

#include <string>

namespace Engine {
class SolidWorld;
}

namespace Gameplay {

class ZombieHP;

// Walks a zombie towards its target, settles it onto the target when near, and plays a short attack on demand.
class MoveTransform : public Engine::Component {
public:
    Engine::Ref<Engine::Node> target;
    float distToRot = 0.5f;
    float speed = 10;
    Engine::Ref<Engine::Animator> animator;
    std::string idleAnim = "Zombie Idle_2";
    std::string walkAnim = "Zombie Walk 2";
    bool isAttacking = false;
    float attackDelay = 0.75f;
    // The zombie's footprint against the scene's solids; 0 walks through them.
    float bodyRadius = 0.35f;

    void OnActivation() override;
    void EveryFrame() override;
    void OnDeactivation() override;

    // One walking step.
    void MoveToTarget();
    // Ignored while an attack runs.
    void Attack();

    bool IsCloseToTarget() const { return isCloseToTarget; }
    ZombieHP* GetZombieHP() const { return zombieHP.Get(); }

private:
    Engine::Routine AttackRoutine();
    void SetMove(bool value);

    bool isCloseToTarget = false;
    Engine::Ref<ZombieHP> zombieHP;
    // The scene's, which lives as long as the scene.
    const Engine::SolidWorld* solids = nullptr;
};

} // namespace Gameplay
