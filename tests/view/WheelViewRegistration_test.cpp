/*
 * Loads a wagon and its wheel from JSON and rolls the wagon for one frame, to show that the
 * registered component gets its node references, radius, axis and direction from the scene data.
 */
#include "view/WheelViewRegistration.h"

#include "engine/scene/Scene.h"
#include "engine/scene_data/SceneLoader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(WheelViewRegistration, AWheelBuiltFromSceneDataRollsAboutItsNamedAxis)
{
    // Must come before the load, which looks the component up by its type name.
    View::RegisterWheelViewComponents();
    auto document = nlohmann::json::parse(R"({"nodes": [
      {"name": "Wagon", "components": [{"type": "WheelSpinningView", "fields": {
        "wheelTransform": "Wagon/Wheel", "distanceLocatorTransform": "Wagon", "forwardTransform": "Wagon",
        "wheelRadius": 1, "axis": "Z", "reverse": true}}],
       "children": [{"name": "Wheel"}]}]})");
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    Engine::SceneLoader loader;
    auto result = loader.Load(scene, document, "wagon.json");
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);

    // The wagon is unrotated and faces +z. At radius 1 a move of about 1.571 is 90 degrees, and
    // "reverse" makes it -90.
    scene.Find("Wagon")->SetPosition({0, 0, 6.2831855f / 4}); // a quarter turn forward
    scene.Step(0.016f);
    Engine::Quat expected = Engine::Math::AngleAxis(-90, Engine::Math::Forward);
    EXPECT_NEAR(Engine::Math::Angle(scene.Find("Wagon/Wheel")->LocalRotation(), expected), 0, 0.01f);
}
