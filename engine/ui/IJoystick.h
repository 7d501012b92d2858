#pragma once

#include "engine/core/Math.h"

namespace Engine {

// An on-screen joystick: x is the horizontal and y the vertical deflection on screen, of length at most 1.
class IJoystick {
public:
    virtual ~IJoystick() = default;
    virtual Vec2 Direction() const = 0;
};

} // namespace Engine
