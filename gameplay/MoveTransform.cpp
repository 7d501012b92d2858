/*
 * Moves a zombie each frame unless it is dead or attacking. Away from the target it faces it and
 * walks, with SolidWorld correcting the step; within distToRot it eases its position and rotation
 * onto the target's instead. isCloseToTarget carries that choice from the end of one step into the
 * next, and the animator's "Move" flag follows it.
 */
#include "gameplay/MoveTransform.h"

#include "engine/animation/Animator.h"
#include "engine/core/Math.h"
#include "engine/physics/SolidWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "gameplay/ZombieHP.h"

namespace Gameplay {

void MoveTransform::OnActivation()
{
    // The controller sits on the root's first child (the model under the zombie's root).
    Engine::Node& root = GetNode();
    animator = root.ChildCount() > 0 ? root.Child(0).GetComponent<Engine::Animator>() : nullptr;
    SetMove(true);
    zombieHP = root.GetComponentInChildren<ZombieHP>();
    solids = &GetScene().System<Engine::SolidWorld>();
}

void MoveTransform::EveryFrame()
{
    if (const ZombieHP* hp = zombieHP.Get(); hp && hp->dead)
        return;
    if (isAttacking)
        return;
    MoveToTarget();
}

void MoveTransform::OnDeactivation()
{
    // Deactivation ends the attack routine; a flag left set would keep the zombie from ever walking again.
    isAttacking = false;
}

// The tests for death and a running attack sit in EveryFrame, so a call by name steps regardless
// of both.
void MoveTransform::MoveToTarget()
{
    Engine::Node* goal = target.Get();
    if (!goal)
        return;
    Engine::Node& self = GetNode();
    const float dt = GetScene().DeltaTime();

    if (!isCloseToTarget) {
        const Engine::Vec3 towards = goal->Position() - self.Position();
        // On the very spot of the target there is no direction to face, so the rotation stays.
        if (Engine::Math::Length(towards) > 0)
            self.SetRotation(Engine::Math::LookRotation(towards, Engine::Math::Up));
        const Engine::Vec3 from = self.Position();
        const Engine::Vec3 to = from + Engine::Math::Normalize(towards) * dt * speed;
        self.SetPosition(solids ? solids->Move(from, to, bodyRadius) : to);
    }

    // Measured after the walk, so a zombie that has just come into range starts settling in the
    // same frame.
    if (Engine::Math::Distance(self.Position(), goal->Position()) < distToRot) {
        isCloseToTarget = true;
        // The share of the remaining gap closed in this frame: speed 10 and a 0.02 s frame give
        // 0.2, so a gap of 0.4 shrinks to 0.32. Frames longer than 0.1 s would give more than 1
        // and overshoot, hence the limits below.
        const float rate = dt * speed;
        self.SetRotation(Engine::Math::Slerp(self.Rotation(), goal->Rotation(), rate > 1 ? 1 : rate));
        SetMove(false);
        const Engine::Vec3 own = self.Position();
        self.SetPosition(own + (goal->Position() - own) * Engine::Math::Clamp01(rate));
    } else {
        isCloseToTarget = false;
        SetMove(true);
    }
}

void MoveTransform::Attack()
{
    if (isAttacking)
        return;
    StartRoutine(AttackRoutine());
}

Engine::Routine MoveTransform::AttackRoutine()
{
    if (Engine::Animator* controller = animator.Get())
        controller->SetTrigger("Attack");
    // Until attackDelay has passed, EveryFrame does not walk and Attack returns at once.
    isAttacking = true;
    co_await Engine::WaitSeconds{attackDelay};
    isAttacking = false;
}

void MoveTransform::SetMove(bool value)
{
    if (Engine::Animator* controller = animator.Get())
        controller->SetBool("Move", value);
}

} // namespace Gameplay
