#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace Engine {

enum class EPointerPhase { Pressed, Dragged, Released };

// A press, drag or release of the left mouse button or of a finger, in window points (pixels at 1x DPI),
// origin top left, y down.
struct PointerEvent {
    EPointerPhase phase = EPointerPhase::Pressed;
    Vec2 position{0};
    // kMousePointer for the mouse, the finger's id for a touch.
    std::int64_t pointer = kMousePointer;

    static constexpr std::int64_t kMousePointer = -1;
};

// key is an SDL key code (SDLK_w, SDLK_LEFT, ...).
struct KeyEvent {
    std::int32_t key = 0;
    bool pressed = false;
    bool repeat = false;
};

enum class EControllerAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };

// value from -1 to 1 (triggers 0 to 1); y axes are positive downwards, as controllers report them.
struct ControllerAxisEvent {
    EControllerAxis axis = EControllerAxis::LeftX;
    float value = 0;
};

} // namespace Engine
