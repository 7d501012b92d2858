/*
 * Checks how pointer drags, keys and a controller stick are turned into one walking direction. The
 * tests feed events into a JoystickInput and read back the direction, in which y points up, and
 * the on-screen stick, which stays in window points with y down. The object remembers held input
 * between events, including which pointer owns the stick, so the order of press, drag and release
 * matters. The sources are added together and limited to length 1, and ApplyTo hands the result to
 * the scene's widget.
 */
#include "engine/window/JoystickInput.h"

#include "engine/scene/Scene.h"
#include "engine/ui/Joystick.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>
#include <vector>

using Engine::ControllerAxisEvent;
using Engine::EControllerAxis;
using Engine::EPointerPhase;
using Engine::JoystickInput;
using Engine::KeyEvent;
using Engine::PointerEvent;
using Engine::Vec2;

namespace {

constexpr float R = JoystickInput::kRadius;

// Pointer ids default to the mouse, so tests with a single pointer can leave them out.
void Press(JoystickInput& input, Vec2 at, std::int64_t pointer = PointerEvent::kMousePointer)
{
    input.HandlePointer({EPointerPhase::Pressed, at, pointer});
}
void Drag(JoystickInput& input, Vec2 to, std::int64_t pointer = PointerEvent::kMousePointer)
{
    input.HandlePointer({EPointerPhase::Dragged, to, pointer});
}
void Release(JoystickInput& input, std::int64_t pointer = PointerEvent::kMousePointer)
{
    // The position is a plain zero: the tests rely on the pointer's id alone to end a drag.
    input.HandlePointer({EPointerPhase::Released, Vec2(0), pointer});
}

// Allows for the rounding that comes from scaling a vector to length 1.
void ExpectNear(Vec2 actual, Vec2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

} // namespace

TEST(JoystickInput, DragFromWhereThePressBeganGivesTheDirectionWithScreenUpPositive)
{
    struct Case {
        Vec2 drag; // from the press point, window points (y down)
        Vec2 direction;
        Vec2 handle; // from the press point
    };
    // In the last case the drag is 5R long and is cut to R: (3R, 4R) / 5 = (0.6R, 0.8R). The
    // handle keeps that offset in window points, while the direction flips y to -0.8.
    const Case cases[] = {
        {{0, 0}, {0, 0}, {0, 0}},
        {{R / 2, 0}, {0.5f, 0}, {R / 2, 0}},
        {{0, -R}, {0, 1}, {0, -R}}, // dragging up the screen walks forwards
        {{0, R / 4}, {0, -0.25f}, {0, R / 4}},
        {{3 * R, 4 * R}, {0.6f, -0.8f}, {0.6f * R, 0.8f * R}}, // past the rim: full deflection, handle on the rim
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.drag.x) + "," + std::to_string(c.drag.y));
        // A new object for each case, since a press that is never released would keep owning the
        // stick.
        JoystickInput input;
        const Vec2 start(300, 500);
        Press(input, start);
        Drag(input, start + c.drag);
        ASSERT_TRUE(input.StickShown());
        EXPECT_EQ(input.StickCenter(), start);
        ExpectNear(input.StickHandle(), start + c.handle);
        ExpectNear(input.Direction(), c.direction);
    }
}

TEST(JoystickInput, TheFirstPressOwnsTheStickUntilItIsReleased)
{
    JoystickInput input;
    Press(input, {100, 100}, 7);
    Press(input, {400, 400}, 8); // a second finger moves nothing
    Drag(input, {400, 300}, 8);
    EXPECT_EQ(input.StickCenter(), Vec2(100, 100));
    EXPECT_EQ(input.Direction(), Vec2(0));
    // Finger 8 never owned the stick, so lifting it must leave finger 7's stick in place.
    Release(input, 8);
    EXPECT_TRUE(input.StickShown());
    Drag(input, {100 + R, 100}, 7);
    ExpectNear(input.Direction(), {1, 0});

    Release(input, 7);
    EXPECT_FALSE(input.StickShown());
    EXPECT_EQ(input.Direction(), Vec2(0));
    Drag(input, {100, 100 + R}, 7); // drags after the release are nobody's
    EXPECT_EQ(input.Direction(), Vec2(0));

    Press(input, {50, 60}, 8); // the next press places the stick anew
    EXPECT_EQ(input.StickCenter(), Vec2(50, 60));
}

TEST(JoystickInput, PressesTheFilterRefusesDoNotStartTheStick)
{
    JoystickInput input;
    // The filter gets the position of the press, and returning true lets it start the stick.
    input.SetPressFilter([](Vec2 at) { return at.y > 100; }); // a button bar along the top
    Press(input, {10, 20});
    // A drag as long as the radius would give full deflection if the refused press had been
    // remembered.
    Drag(input, {10 + R, 20});
    EXPECT_FALSE(input.StickShown());
    EXPECT_EQ(input.Direction(), Vec2(0));
    Press(input, {10, 200});
    EXPECT_TRUE(input.StickShown());
}

TEST(JoystickInput, KeysGiveUnitDirectionsAndOpposingKeysCancel)
{
    struct Case {
        std::vector<std::int32_t> held;
        Vec2 direction;
    };
    // Two keys at a right angle add up to (1, 1), of length sqrt(2); scaled to length 1, each part
    // is about 0.7071.
    const float d = 1 / std::sqrt(2.0f);
    const Case cases[] = {
        {{SDLK_w}, {0, 1}},
        {{SDLK_DOWN}, {0, -1}},
        {{SDLK_a}, {-1, 0}},
        {{SDLK_RIGHT}, {1, 0}},
        {{SDLK_w, SDLK_d}, {d, d}},
        {{SDLK_LEFT, SDLK_s}, {-d, -d}},
        {{SDLK_a, SDLK_d}, {0, 0}},
        {{SDLK_q}, {0, 0}},
    };
    for (const Case& c : cases) {
        JoystickInput input;
        for (std::int32_t key : c.held)
            input.HandleKey({key, true, false});
        ExpectNear(input.Direction(), c.direction);
        for (std::int32_t key : c.held)
            input.HandleKey({key, false, false});
        // Exactly zero, without a tolerance: no key may remain held once its release has arrived.
        EXPECT_EQ(input.Direction(), Vec2(0));
    }
}

TEST(JoystickInput, ControllerStickHasADeadZoneAndFlipsItsY)
{
    struct Case {
        Vec2 stick; // as reported, y down
        Vec2 direction;
    };
    const float dz = JoystickInput::kControllerDeadZone;
    // Beyond the dead zone the length is stretched to start again from 0: (length - dz) / (1 -
    // dz), so (1 + dz) / 2 gives exactly one half. In the first case the length is about 0.14,
    // still inside the zone. The corner (1, 1) is about 1.41 long and is cut to 1.
    const Case cases[] = {
        {{0.1f, 0.1f}, {0, 0}},
        {{dz, 0}, {0, 0}},
        {{(1 + dz) / 2, 0}, {0.5f, 0}}, // halfway between the dead zone's edge and the rim
        {{0, -1}, {0, 1}},
        {{1, 1}, {0.70710678f, -0.70710678f}}, // a square gate's corner stays on the unit circle
    };
    for (const Case& c : cases) {
        JoystickInput input;
        // The two axes arrive as separate events, so the value of one must be kept while the other
        // changes.
        input.HandleControllerAxis(ControllerAxisEvent{EControllerAxis::LeftX, c.stick.x});
        input.HandleControllerAxis(ControllerAxisEvent{EControllerAxis::LeftY, c.stick.y});
        input.HandleControllerAxis(ControllerAxisEvent{EControllerAxis::RightX, 1}); // not the walking stick
        ExpectNear(input.Direction(), c.direction);
    }
}

TEST(JoystickInput, SourcesAddUpWithinTheUnitCircleAndReleaseAllForgetsHeldInput)
{
    JoystickInput input;
    input.HandleKey({SDLK_d, true, false});
    Press(input, {0, 0});
    Drag(input, {0, -R});
    // The key gives (1, 0) and the drag (0, 1). Their sum is longer than 1 and is scaled back.
    ExpectNear(input.Direction(), {0.70710678f, 0.70710678f});
    Drag(input, {R, 0}); // both right: no faster than one
    // The sum (2, 0) is cut to length 1.
    ExpectNear(input.Direction(), {1, 0});

    input.ReleaseAll(); // focus lost: the key-up and the release never come
    EXPECT_FALSE(input.StickShown());
    EXPECT_EQ(input.Direction(), Vec2(0));
}

TEST(JoystickInput, AppliesItsDirectionToTheScenesJoystickWidget)
{
    Engine::Scene scene;
    auto& widget = scene.CreateNode("Joystick").AddComponent<Engine::Joystick>();
    JoystickInput input;
    Press(input, {200, 300});
    Drag(input, {200 + R / 2, 300});
    // Passes on centre and radius along with the direction, so the widget works out the same
    // handle position as the input has.
    input.ApplyTo(widget);
    ExpectNear(widget.Direction(), {0.5f, 0});
    EXPECT_EQ(widget.Center(), Vec2(200, 300));
    EXPECT_EQ(widget.Radius(), R);
    ExpectNear(widget.HandlePosition(), input.StickHandle());
}
