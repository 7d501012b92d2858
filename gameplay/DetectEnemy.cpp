/*
 * Turns contacts into bursts: a collider whose node carries ZombieHP is handed to Shooting, and
 * Shooting's _inBattle then holds off further contacts until a stop clears it. Stopping, losing
 * sight and dying all go through Shooting::StopShooting and put the rifle flash out.
 */
#include "gameplay/DetectEnemy.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "gameplay/Shooting.h"
#include "gameplay/ZombieHP.h"

namespace Gameplay {

void DetectEnemy::OnStart()
{
    shooting = GetComponent<Shooting>();
    animator = GetComponent<Engine::Animator>();
    // Two seconds after the start this clears the battle flag, the animator's flag and the flash,
    // also for a burst begun in the meantime.
    CallLater(kStopShooting, 2);
}

void DetectEnemy::OnContactStay(Engine::Collider& other)
{
    if (!canSeeEnemy)
        return;
    // In battle most of the time: asked first, so that the zombie's components are read only when it counts.
    Shooting* shooter = shooting.Get();
    if (!shooter || shooter->_inBattle || !other.GetNode().GetComponent<ZombieHP>())
        return;
    shooter->StartShooting(other.GetNode());
    SetShootingFlag(true);
}

void DetectEnemy::StopShooting()
{
    Shooting* shooter = shooting.Get();
    if (shooter)
        shooter->StopShooting();
    SetShootingFlag(false);
    SetFlash(false);
    if (shooter)
        shooter->_inBattle = false;
}

void DetectEnemy::ToggleCanSee(bool can)
{
    if (can) {
        canSeeEnemy = true;
        // Losing sight clears _inBattle, so regaining it leaves the flash dark until a new burst
        // fires.
        if (const Shooting* shooter = shooting.Get(); shooter && shooter->_inBattle)
            SetFlash(true);
    } else {
        StopShooting();
        canSeeEnemy = false;
    }
}

void DetectEnemy::Die()
{
    // Cleared first so that a contact after death cannot start another burst.
    canSeeEnemy = false;
    Engine::Log::Info("dying");
    if (Engine::Animator* controller = animator.Get())
        controller->SetTrigger("Death");
    if (Shooting* shooter = shooting.Get())
        shooter->StopShooting();
    SetFlash(false);
}

void DetectEnemy::SetShootingFlag(bool value)
{
    if (Engine::Animator* controller = animator.Get())
        controller->SetBool("Shooting", value);
}

void DetectEnemy::SetFlash(bool visible)
{
    if (const Shooting* shooter = shooting.Get())
        if (Engine::Node* flash = shooter->_rifleFlash.Get())
            flash->SetActive(visible);
}

} // namespace Gameplay
