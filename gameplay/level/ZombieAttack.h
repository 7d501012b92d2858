#pragma once

#include "engine/scene/Component.h"

namespace Gameplay {

// The blow of a zombie's attack: its attack animation calls Hit at the moment the blow lands, and the zombie's
// target takes the damage.
class ZombieAttack : public Engine::Component {
public:
    void Hit();
};

} // namespace Gameplay
