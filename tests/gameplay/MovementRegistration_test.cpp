/*
 * Loads a player, a follower and a camera from JSON and runs one physics step to prove that
 * fields, node references and registered names fit together. A joystick held forward moves the
 * player, the dog walks after it and the camera keeps its offset. All expected positions come from
 * that single step of 0.02 s.
 */
#include "gameplay/MovementRegistration.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene_data/SceneLoader.h"
#include "engine/ui/IJoystick.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace MovementRegistrationTests {

// Has to be a component as well as a joystick, because the player's _joystick field refers to it
// by its node.
struct StuckJoystick : Engine::Component, Engine::IJoystick {
    Engine::Vec2 Direction() const override { return {0, 1}; }
};

TEST(MovementRegistration, ThePlayerRigBuiltFromSceneDataWalksAndIsFollowed)
{
    Gameplay::RegisterMovementComponents();
    // Registered before the load, which looks it up by its namespace and name joined with a dot.
    Engine::ComponentRegistry::Instance().Register<StuckJoystick>();
    auto document = nlohmann::json::parse(R"({"nodes": [
      {"name": "Joystick", "components": [{"type": "MovementRegistrationTests.StuckJoystick"}]},
      {"name": "Player", "components": [{"type": "Movement", "fields": {
        "_joystick": "Joystick", "_body": "Player", "_moveSpeed": 10, "_distanceToStop": 0.1}}]},
      {"name": "Dog", "position": [0, 0, -5], "components": [{"type": "FollowTransform", "fields": {
        "_target": "Player", "_body": "Dog", "_moveSpeed": 5, "_distanceToStop": 1}}]},
      {"name": "Camera", "components": [{"type": "CameraFollow", "fields": {
        "target": "Player", "targetPos": [0, 0, 0], "camPos": [0, 10, -8]}}]}]})");
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    Engine::SceneLoader loader;
    auto result = loader.Load(scene, document, "rig.json");
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);

    scene.Step(scene.FixedDeltaTime());
    // 10 units a second for 0.02 s. The deflection's length of 1 is well past the stopping
    // distance of 0.1.
    EXPECT_NEAR(scene.Find("Player")->Position().z, 0.2f, 1e-6f);
    // The dog covers 5 times 0.02, or 0.1, and is still far outside its stopping distance of 1.
    EXPECT_NEAR(scene.Find("Dog")->Position().z, -4.9f, 1e-5f);
    // The player's new z of 0.2 plus the offset of -8: the camera has to be placed after the
    // player moved in the same step, or it would still be at -8.
    EXPECT_NEAR(scene.Find("Camera")->Position().z, -7.8f, 1e-5f);
    EXPECT_EQ(scene.Find("Camera")->Position().y, 10);
}

} // namespace MovementRegistrationTests
