#pragma once

#include "engine/core/Math.h"

namespace Gameplay {

// What walking needs of the on-screen joystick: its current deflection, x horizontal and y vertical on screen.
class IDirectionInput {
public:
    virtual ~IDirectionInput() = default;
    virtual Engine::Vec2 Direction() const = 0;
};

} // namespace Gameplay
