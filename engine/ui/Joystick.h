#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/IJoystick.h"

namespace Engine {

// The joystick widget. Whatever steers it (touch, mouse, keys, an autopilot) feeds a deflection; the widget
// keeps it within the unit circle and places its handle for drawing.
class Joystick final : public Component, public IJoystick {
public:
    Vec2 Direction() const override { return direction; }
    // Longer than 1 is scaled back to length 1; (0, 0) releases the stick.
    void SetInput(Vec2 deflection);

    // Screen placement of the base, in pixels.
    Vec2 Center() const { return center; }
    void SetCenter(Vec2 value) { center = value; }
    float Radius() const { return radius; }
    void SetRadius(float value) { radius = value; }
    // Where the handle is drawn: the centre moved by the deflection times the radius.
    Vec2 HandlePosition() const { return center + direction * radius; }

private:
    Vec2 direction{0};
    Vec2 center{0};
    float radius = 100;
};

} // namespace Engine
