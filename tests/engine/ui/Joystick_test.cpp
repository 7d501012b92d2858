/*
 * Checks that the joystick widget limits its input to length 1, derives the handle's position from
 * centre, radius and direction, and can be read through a Ref to its interface.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

using Engine::Vec2;

TEST(Joystick, InputIsKeptWithinTheUnitCircleAndPlacesTheHandle)
{
    Engine::Scene scene;
    auto& joystick = scene.CreateNode("Joystick").AddComponent<Engine::Joystick>();
    joystick.SetCenter({200, 150});
    joystick.SetRadius(50);

    joystick.SetInput({0.3f, -0.4f}); // inside: kept
    EXPECT_EQ(joystick.Direction(), Vec2(0.3f, -0.4f));
    // Centre plus direction times radius, with no flip of y: 200 + 0.3 * 50 = 215 and 150 - 0.4 *
    // 50 = 130.
    EXPECT_EQ(joystick.HandlePosition(), Vec2(215, 130));

    joystick.SetInput({1, 1}); // a diagonal key press: scaled back to length 1
    EXPECT_NEAR(glm::length(joystick.Direction()), 1.0f, 1e-6);
    EXPECT_NEAR(joystick.Direction().x, joystick.Direction().y, 1e-6);

    joystick.SetInput({0, 0});
    EXPECT_EQ(joystick.HandlePosition(), Vec2(200, 150));
}

TEST(Joystick, IsReachedThroughItsContractAndTheHandleReadsEmptyOnceDestroyed)
{
    Engine::Scene scene;
    Engine::Node& node = scene.CreateNode("Joystick");
    // The handle refers to the interface while the input goes in through the concrete component,
    // so both must reach the same object.
    Engine::Ref<Engine::IJoystick> stick(&node.AddComponent<Engine::Joystick>());
    node.GetComponent<Engine::Joystick>()->SetInput({0, 3});
    EXPECT_EQ(stick->Direction(), Vec2(0, 1));
    scene.DestroyImmediate(node);
    EXPECT_FALSE(stick);
}
