/*
 * Runs a burst as a chain of routines: one turns the shooter until the aim is within
 * _thresholdDegree and then fires the shots, and each bullet is flown by a routine of its own.
 * _inBattle is the switch they share with DetectEnemy. Clearing it does not end the burst routine,
 * which skips its remaining shots and still raises _onShootingFinished. The end of a burst does
 * not clear the flag by itself; a stop has to do that before DetectEnemy starts another.
 */
#include "gameplay/Shooting.h"

#include "engine/core/PortableMath.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace Gameplay {

// Does not ask whether a burst is running; DetectEnemy tests _inBattle first, as two bursts would
// fire side by side.
void Shooting::StartShooting(Engine::Node& target)
{
    _inBattle = true;
    StartRoutine(RotationRoutine(Engine::Ref<Engine::Node>(target)));
}

void Shooting::StopShooting()
{
    _inBattle = false;
    SetFlash(false);
}

float Shooting::AimAngle(Engine::Quat a, Engine::Quat b)
{
    const float dot = glm::dot(a, b);
    // Nearly equal rotations, less than about 0.16 degrees apart, count as aligned. Below, fabs
    // treats a quaternion and its negative as the same rotation, and min keeps rounding from
    // leaving Acos's range.
    if (dot > 0.999999f)
        return 0;
    return 2.0f * Engine::Math::Acos(std::min(std::fabs(dot), 1.0f)) * 57.29578f;
}

Engine::Quat Shooting::AimRotation(const Aim& aim)
{
    const Engine::Vec3 along{aim.target.x - aim.shooter.x, 0, aim.target.z - aim.shooter.z};
    return Engine::Math::LookRotation(along, Engine::Math::Up);
}

void Shooting::Sample(Aim& aim, const Engine::Node& target) const
{
    aim.shooter = GetNode().Position();
    aim.shooter.y = 0;
    aim.target = target.Position();
    aim.target.y = 0;
}

void Shooting::TurnStep(Aim& aim, const Engine::Node& target)
{
    Sample(aim, target);
    Engine::Node& self = GetNode();
    const float maxDegrees = _rotationSpeed * GetScene().DeltaTime();
    self.SetRotation(Engine::Math::RotateTowards(self.Rotation(), AimRotation(aim), maxDegrees));
}

// A target that disappears ends the burst as if its shots were done, so that a stop wired to
// _onShootingFinished still frees the shooter.
Engine::Routine Shooting::RotationRoutine(Engine::Ref<Engine::Node> target)
{
    Aim aim;
    if (!target) {
        _onShootingFinished.Raise();
        co_return;
    }
    Sample(aim, *target);

    while (AimAngle(GetNode().Rotation(), AimRotation(aim)) > _thresholdDegree) {
        TurnStep(aim, *target);
        co_await Engine::NextFrame{};
        if (!target) {
            _onShootingFinished.Raise();
            co_return;
        }
    }

    // Frame durations count from the aimed frame on; after a shot the next one starts counting in the same frame.
    float elapsed = 0;
    int i = 0;
    while (i < _numberOfShots) {
        // A stopped burst counts off its remaining shots without waiting, so the loop ends within
        // this frame.
        if (!_inBattle) {
            ++i;
            continue;
        }
        Engine::Node* current = target.Get();
        if (!current)
            break;
        elapsed += GetScene().DeltaTime();
        TurnStep(aim, *current);
        if (elapsed < _delayBetweenShots) {
            co_await Engine::NextFrame{};
            continue;
        }
        // With 0.2 s frames and a delay of 0.5 the sum runs 0.2, 0.4, 0.6 and the third frame
        // fires; the extra 0.1 is dropped.
        elapsed = 0;
        Fire(*current);
        ++i;
    }
    _onShootingFinished.Raise();
}

void Shooting::Fire(Engine::Node& target)
{
    SetFlash(false);
    if (Engine::Node* bullet = CreateBullet())
        StartRoutine(BulletRoutine(Engine::Ref<Engine::Node>(target), Engine::Ref<Engine::Node>(bullet)));
    // The flash and OnFired come with every shot, even when no bullet could be created.
    SetFlash(true);
    OnFired.Raise();
}

Engine::Routine Shooting::BulletRoutine(Engine::Ref<Engine::Node> target, Engine::Ref<Engine::Node> bullet)
{
    // Five times as far from the bullet as the target: a bullet that hits nothing flies on past it.
    const Engine::Vec3 targetPosition = target->Position();
    // Fixed when the shot is fired, so the bullet does not track a moving target: from x = 0 at a
    // target at x = 10 it heads for x = 50.
    const Engine::Vec3 aim = targetPosition + (targetPosition - bullet->Position()) * 4.0f;
    for (;;) {
        Engine::Node* node = bullet.Get();
        // Something else may destroy the bullet between frames, and one already queued must not be
        // moved or destroyed again.
        if (!node || node->DestroyQueued())
            co_return;
        if (Engine::Math::Distance(node->Position(), aim) > 0.01f) {
            node->SetPosition(
                Engine::Math::MoveTowards(node->Position(), aim, _bulletSpeed * GetScene().DeltaTime()));
            co_await Engine::NextFrame{};
            continue;
        }
        GetScene().Destroy(*node);
        co_return;
    }
}

Engine::Node* Shooting::CreateBullet()
{
    const Engine::Node* spawnPoint = _bulletSpawnPoint.Get();
    if (!_trailPrefab || !spawnPoint)
        return nullptr;
    return &_trailPrefab.Instantiate(GetScene(), spawnPoint->Position(), Engine::Math::Identity, nullptr);
}

void Shooting::SetFlash(bool visible)
{
    if (Engine::Node* flash = _rifleFlash.Get())
        flash->SetActive(visible);
}

} // namespace Gameplay
