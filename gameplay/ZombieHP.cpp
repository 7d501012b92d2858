/*
 * Turns each bullet into one lost hit point, a colour flash and either a hit or a death animation,
 * and passes contacts on the "trigger" layer to the MoveTransform found at start. Once dead is
 * set, further bullets are ignored.
 */
#include "gameplay/ZombieHP.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "gameplay/MoveTransform.h"

namespace Gameplay {

void ZombieHP::OnStart()
{
    moveTransformScript = GetNode().GetComponentInParent<MoveTransform>();
    std::vector<Engine::SkinnedMeshRenderer*> found;
    GetNode().GetComponentsInChildren(found);
    meshes.assign(found.begin(), found.end());
    // The first mesh's main colour is the one that all the materials fade back to after a flash.
    if (!found.empty())
        defaultColor = found.front()->GetMaterial().mainColor;
}

void ZombieHP::OnContactEnter(Engine::Collider& other)
{
    const int triggerLayer = GetScene().GetLayers().NameToLayer("trigger");
    if (triggerLayer < 0 || other.GetNode().Layer() != triggerLayer)
        return;
    if (MoveTransform* move = moveTransformScript.Get())
        move->Attack();
}

void ZombieHP::ReceiveBullet()
{
    if (dead)
        return;
    Engine::Log::Info("bullet received");
    --hp;
    StartRoutine(PaintRed());
    if (hp <= 0) {
        // Set before Death is scheduled and OnHit is raised: another bullet returns at the top, so
        // Death is scheduled once, and listeners can recognise the killing hit.
        dead = true;
        if (Engine::Animator* controller = animator.Get())
            controller->Play("death");
        CallLater(kDeath, 0);
    } else if (Engine::Animator* controller = animator.Get()) {
        controller->SetTrigger("Hit");
    }
    OnHit.Raise();
}

void ZombieHP::TweenMaterials(Engine::Rgba target)
{
    auto& tweens = GetScene().System<Engine::TweenSystem>();
    for (const auto& mesh : meshes) {
        Engine::SkinnedMeshRenderer* renderer = mesh.Get();
        if (!renderer)
            continue;
        for (std::size_t i = 0; i < renderer->MaterialCount(); ++i)
            tweens.Play(Engine::Tween::Color(renderer->MaterialAt(i), target, kFlashSeconds));
    }
}

Engine::Routine ZombieHP::PaintRed()
{
    TweenMaterials(kFlashColor);
    // Waits as long as the red tween runs, so the way back starts from full red; a flash takes 0.5
    // s in all.
    co_await Engine::WaitSeconds{kFlashSeconds};
    TweenMaterials(defaultColor);
}

} // namespace Gameplay
