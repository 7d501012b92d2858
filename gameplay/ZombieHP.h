#pragma once

#include "engine/animation/Animator.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/time/Routine.h"

#include <vector>

namespace Gameplay {

class MoveTransform;

// Counts a zombie's hits: every hit flashes its meshes red, the last one plays its death. Touching a collider on
// the layer "trigger" makes the zombie attack.
class ZombieHP final : public Engine::Component {
public:
    static constexpr float kFlashSeconds = 0.25f;
    static constexpr Engine::Rgba kFlashColor{1, 0, 0, 1};
    // What the killing hit calls later.
    static inline constinit Engine::OperationRef<ZombieHP> kDeath{"Death"};

    int hp = 1;
    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<Engine::Node> particles;
    Engine::Ref<Engine::Node> corpse;
    bool dead = false;
    std::vector<Engine::Ref<Engine::SkinnedMeshRenderer>> meshes;

    void OnStart() override;
    void OnContactEnter(Engine::Collider& other) override;

    // One hit; called from the scene (a bullet listener's event).
    void ReceiveBullet();
    // Called by a delayed call right after the killing hit. It raises onDeath, where the scene wires what
    // shows the corpse (the level leaves a corpse to carry).
    void Death() { onDeath.Raise(); }
    Engine::Event<> onDeath;
    // Each hit a living zombie takes, the killing one too (dead is already true then).
    Engine::Event<> OnHit;

    Engine::Rgba DefaultColor() const { return defaultColor; }
    MoveTransform* MoveTransformScript() const { return moveTransformScript.Get(); }

private:
    Engine::Routine PaintRed();
    void TweenMaterials(Engine::Rgba target);

    Engine::Rgba defaultColor{0, 0, 0, 0};
    Engine::Ref<MoveTransform> moveTransformScript;
};

} // namespace Gameplay
