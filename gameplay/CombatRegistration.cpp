/*
 * Binds the shooter's and the zombies' types to the one shared component registry, a chain of
 * calls per type. Each string is the key under which a field or an operation is looked up and is
 * separate from the C++ identifier beside it, so renaming a member does not rename its key. No
 * component is created here; the function only describes the types.
 */
#include "gameplay/CombatRegistration.h"

#include "engine/scene/ComponentRegistry.h"
#include "gameplay/Bullet.h"
#include "gameplay/BulletListener.h"
#include "gameplay/DetectEnemy.h"
#include "gameplay/MoveTransform.h"
#include "gameplay/Shooting.h"
#include "gameplay/ZombieHP.h"

namespace Gameplay {

void RegisterCombatComponents()
{
    auto& registry = Engine::ComponentRegistry::Instance();
    // The public _inBattle and OnFired have no key here: the flag is run-time state that the burst
    // and DetectEnemy set.
    registry.Register<Shooting>()
        .Field("_onShootingFinished", &Shooting::_onShootingFinished)
        .Field("_trailPrefab", &Shooting::_trailPrefab)
        .Field("_rifleFlash", &Shooting::_rifleFlash)
        .Field("_bulletSpawnPoint", &Shooting::_bulletSpawnPoint)
        .Field("_rotationSpeed", &Shooting::_rotationSpeed)
        .Field("_thresholdDegree", &Shooting::_thresholdDegree)
        .Field("_numberOfShots", &Shooting::_numberOfShots)
        .Field("_delayBetweenShots", &Shooting::_delayBetweenShots)
        .Field("_bulletSpeed", &Shooting::_bulletSpeed)
        .Operation("StopShooting", &Shooting::StopShooting);
    // DetectEnemy's start schedules its own StopShooting through kStopShooting, so this string and
    // that reference have to stay the same.
    registry.Register<DetectEnemy>()
        .Field("canSeeEnemy", &DetectEnemy::canSeeEnemy)
        .Operation("StopShooting", &DetectEnemy::StopShooting)
        .Operation("ToggleCanSee", &DetectEnemy::ToggleCanSee)
        .Operation("Die", &DetectEnemy::Die);
    registry.Register<Bullet>();
    registry.Register<BulletListener>().Field("_onBulletHit", &BulletListener::_onBulletHit);
    // The public animator and isAttacking are left out because activation and the attack routine
    // set them.
    registry.Register<MoveTransform>()
        .Field("target", &MoveTransform::target)
        .Field("distToRot", &MoveTransform::distToRot)
        .Field("speed", &MoveTransform::speed)
        .Field("idleAnim", &MoveTransform::idleAnim)
        .Field("walkAnim", &MoveTransform::walkAnim)
        .Field("attackDelay", &MoveTransform::attackDelay)
        .Field("bodyRadius", &MoveTransform::bodyRadius)
        .Operation("MoveToTarget", &MoveTransform::MoveToTarget)
        .Operation("Attack", &MoveTransform::Attack);
    registry.Register<ZombieHP>()
        .Field("hp", &ZombieHP::hp)
        .Field("animator", &ZombieHP::animator)
        .Field("particles", &ZombieHP::particles)
        .Field("corpse", &ZombieHP::corpse)
        .Field("onDeath", &ZombieHP::onDeath)
        .Operation("ReceiveBullet", &ZombieHP::ReceiveBullet)
        .Operation("Death", &ZombieHP::Death);
}

} // namespace Gameplay
