#pragma once

#include "engine/animation/Animator.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Gameplay {

class Shooting;

// Watches the shooter's trigger volume and starts a burst at a zombie inside it while the shooter is free.
// Its public operations are called from scene events and animation events.
class DetectEnemy : public Engine::Component {
public:
    // What the start calls later.
    static inline constinit Engine::OperationRef<DetectEnemy> kStopShooting{"StopShooting"};

    bool canSeeEnemy = true;

    void OnStart() override;
    void OnContactStay(Engine::Collider& other) override;

    void StopShooting();
    void ToggleCanSee(bool can);
    void Die();

    Shooting* GetShooting() const { return shooting.Get(); }
    Engine::Animator* GetAnimator() const { return animator.Get(); }

private:
    void SetShootingFlag(bool value);
    void SetFlash(bool visible);

    Engine::Ref<Shooting> shooting;
    Engine::Ref<Engine::Animator> animator;
};

} // namespace Gameplay
