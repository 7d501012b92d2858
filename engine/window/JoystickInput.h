#pragma once

#include "engine/core/Math.h"
#include "engine/ui/IJoystick.h"
#include "engine/window/InputEvents.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace Engine {

class Joystick;
class Window;

// One walking direction from every way of steering: an on-screen stick that appears where a press begins and
// follows its drag, the WASD and arrow keys, and a game controller's left stick. Screen up is +y. The three
// add up, and the sum is kept within the unit circle.
class JoystickInput final : public IJoystick {
public:
    static constexpr float kRadius = 80; // window points
    static constexpr float kControllerDeadZone = 0.2f;

    Vec2 Direction() const override;

    void HandlePointer(const PointerEvent& event);
    // A press the filter turns down does not start the stick (one on a button of the interface, say).
    void SetPressFilter(std::function<bool(Vec2)> accepts) { pressFilter = std::move(accepts); }
    void HandleKey(const KeyEvent& event);
    void HandleControllerAxis(const ControllerAxisEvent& event);
    // Forget held keys and the press: focus went elsewhere, and the releases will never arrive.
    void ReleaseAll();

    // Subscribes to, or unsubscribes from, the window's input events and focus changes.
    void Connect(Window& window);
    void Disconnect(Window& window);

    // Hands the direction and the stick's placement to the scene's joystick widget.
    void ApplyTo(Joystick& widget) const;

    // The stick shows while a press lasts: its base where the press began, its handle following the drag,
    // never further than the radius from the base.
    bool StickShown() const { return pointer != kNoPointer; }
    Vec2 StickCenter() const { return center; }
    Vec2 StickHandle() const;
    float StickRadius() const { return kRadius; }

private:
    static constexpr std::int64_t kNoPointer = INT64_MIN;

    void OnFocusChanged(bool focused);
    Vec2 StickDirection() const;
    Vec2 KeyDirection() const;
    Vec2 ControllerDirection() const;

    std::function<bool(Vec2)> pressFilter;
    std::int64_t pointer = kNoPointer; // the press that owns the stick; other fingers are ignored
    Vec2 center{0};
    Vec2 drag{0};
    bool left = false, right = false, up = false, down = false;
    Vec2 leftStick{0}; // as the controller reports it, y down
};

} // namespace Engine
