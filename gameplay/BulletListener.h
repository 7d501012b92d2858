#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace Gameplay {

// The receiving side of a hit: raises its scene event when a bullet enters (a zombie wires it to
// ZombieHP.ReceiveBullet).
class BulletListener : public Engine::Component {
public:
    Engine::Event<> _onBulletHit;

    void OnContactEnter(Engine::Collider& other) override;
};

} // namespace Gameplay
