#pragma once

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/time/Routine.h"

namespace Engine {
class Node;
} // namespace Engine

namespace Gameplay {

// A shooter's burst: turn on the spot until facing the target, then fire _numberOfShots bullets, one every
// _delayBetweenShots seconds, each flying in a straight line through the target's position.
class Shooting : public Engine::Component {
public:
    Engine::Event<> _onShootingFinished;
    // Each bullet as it leaves the barrel.
    Engine::Event<> OnFired;
    Engine::ObjectTemplate _trailPrefab;
    Engine::Ref<Engine::Node> _rifleFlash;
    Engine::Ref<Engine::Node> _bulletSpawnPoint;
    float _rotationSpeed = 270;
    float _thresholdDegree = 1;
    int _numberOfShots = 1;
    float _delayBetweenShots = 0.3f;
    float _bulletSpeed = 15;
    bool _inBattle = false;

    // Does not look at _inBattle: the caller decides whether a burst may start.
    void StartShooting(Engine::Node& target);
    // Does not end bursts already running; they skip their remaining shots.
    void StopShooting();

    // Degrees between two rotations as the aiming phase measures them.
    static float AimAngle(Engine::Quat a, Engine::Quat b);

private:
    struct Aim {
        Engine::Vec3 shooter{0};
        Engine::Vec3 target{0};
    };

    Engine::Routine RotationRoutine(Engine::Ref<Engine::Node> target);
    Engine::Routine BulletRoutine(Engine::Ref<Engine::Node> target, Engine::Ref<Engine::Node> bullet);
    static Engine::Quat AimRotation(const Aim& aim);
    void Sample(Aim& aim, const Engine::Node& target) const;
    void TurnStep(Aim& aim, const Engine::Node& target);
    void Fire(Engine::Node& target);
    Engine::Node* CreateBullet();
    void SetFlash(bool visible);
};

} // namespace Gameplay
