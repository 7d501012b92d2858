#pragma once

#include "engine/scene/Component.h"

namespace Gameplay {

// Marks a bullet: it disappears on entering a collider that listens for bullets.
class Bullet : public Engine::Component {
public:
    void OnContactEnter(Engine::Collider& other) override;
};

} // namespace Gameplay
