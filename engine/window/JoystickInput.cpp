/*
 * Merges an on-screen stick, the keyboard and a controller's left stick into one direction no
 * longer than 1. The handlers, subscribed to the window's events by Connect, only update stored
 * state; Direction works out the result from it on demand, and ApplyTo passes that to the widget.
 * One pointer owns the on-screen stick from press to release, and the stored pointer id doubles as
 * the sign that the stick is shown.
 */
#include "engine/window/JoystickInput.h"

#include "engine/ui/Joystick.h"
#include "engine/window/Window.h"

#include <SDL_keycode.h>
#include <algorithm>
#include <glm/geometric.hpp>

namespace Engine {

namespace {

Vec2 ClampLength(Vec2 v, float maxLength)
{
    const float length = glm::length(v);
    return length > maxLength ? v * (maxLength / length) : v;
}

} // namespace

void JoystickInput::HandlePointer(const PointerEvent& event)
{
    switch (event.phase) {
    case EPointerPhase::Pressed:
        // While one press holds the stick, another cannot take it over, and the filter is not even
        // asked. Without a filter every press is accepted.
        if (StickShown() || (pressFilter && !pressFilter(event.position)))
            return;
        pointer = event.pointer;
        // Both start at the same point, so a press that has not moved yet gives no direction.
        center = drag = event.position;
        break;
    case EPointerPhase::Dragged:
        if (event.pointer == pointer)
            drag = event.position;
        break;
    case EPointerPhase::Released:
        if (event.pointer == pointer)
            pointer = kNoPointer;
        break;
    }
}

void JoystickInput::HandleKey(const KeyEvent& event)
{
    switch (event.key) {
    case SDLK_a:
    case SDLK_LEFT: left = event.pressed; break;
    case SDLK_d:
    case SDLK_RIGHT: right = event.pressed; break;
    case SDLK_w:
    case SDLK_UP: up = event.pressed; break;
    case SDLK_s:
    case SDLK_DOWN: down = event.pressed; break;
    default: break;
    }
}

void JoystickInput::HandleControllerAxis(const ControllerAxisEvent& event)
{
    if (event.axis == EControllerAxis::LeftX)
        leftStick.x = event.value;
    else if (event.axis == EControllerAxis::LeftY)
        leftStick.y = event.value;
}

void JoystickInput::ReleaseAll()
{
    pointer = kNoPointer;
    left = right = up = down = false;
}

void JoystickInput::OnFocusChanged(bool focused)
{
    if (!focused)
        ReleaseAll();
}

void JoystickInput::Connect(Window& window)
{
    window.OnPointer.Add<&JoystickInput::HandlePointer>(this);
    window.OnKey.Add<&JoystickInput::HandleKey>(this);
    window.OnControllerAxis.Add<&JoystickInput::HandleControllerAxis>(this);
    window.OnFocusChanged.Add<&JoystickInput::OnFocusChanged>(this);
}

void JoystickInput::Disconnect(Window& window)
{
    window.OnPointer.Remove<&JoystickInput::HandlePointer>(this);
    window.OnKey.Remove<&JoystickInput::HandleKey>(this);
    window.OnControllerAxis.Remove<&JoystickInput::HandleControllerAxis>(this);
    window.OnFocusChanged.Remove<&JoystickInput::OnFocusChanged>(this);
}

Vec2 JoystickInput::StickHandle() const { return center + ClampLength(drag - center, kRadius); }

Vec2 JoystickInput::StickDirection() const
{
    if (!StickShown())
        return Vec2(0);
    // Dragging 40 points to the right gives (0.5, 0); from 80 points on the length stays 1.
    const Vec2 offset = ClampLength(drag - center, kRadius) / kRadius;
    return {offset.x, -offset.y}; // the screen's y grows downwards
}

Vec2 JoystickInput::KeyDirection() const
{
    // Opposite keys cancel out. Up and right together give (1, 1), which normalizing shortens to
    // about (0.71, 0.71), so diagonals are no faster.
    const Vec2 keys{(right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f), (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f)};
    return Math::Normalize(keys);
}

Vec2 JoystickInput::ControllerDirection() const
{
    // A radial dead zone, rescaled so that the direction still grows smoothly from zero past its edge.
    const float length = glm::length(leftStick);
    if (length <= kControllerDeadZone)
        return Vec2(0);
    // A stick at length 0.6 gets the factor 0.4 / (0.8 * 0.6), about 0.83, and comes out at 0.5.
    // Lengths of 1 and above come out at 1.
    const Vec2 stick = ClampLength(leftStick, 1) * ((std::min(length, 1.0f) - kControllerDeadZone) /
                                                     ((1 - kControllerDeadZone) * std::min(length, 1.0f)));
    return {stick.x, -stick.y};
}

Vec2 JoystickInput::Direction() const
{
    return ClampLength(StickDirection() + KeyDirection() + ControllerDirection(), 1);
}

void JoystickInput::ApplyTo(Joystick& widget) const
{
    widget.SetInput(Direction());
    widget.SetRadius(kRadius);
    // The centre is passed on only during a press, so a finished press does not place the widget.
    if (StickShown())
        widget.SetCenter(center);
}

} // namespace Engine
