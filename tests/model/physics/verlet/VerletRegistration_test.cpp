/*
 * Loads a small two-body column from JSON, moves its locked base and checks that one physics step
 * carries the free body along, so registration, field loading and the solver are tested as one
 * chain.
 */
#include "model/physics/verlet/VerletRegistration.h"

#include "engine/scene/Scene.h"
#include "engine/scene_data/SceneLoader.h"
#include "model/physics/verlet/VerletSolver.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(VerletRegistration, AColumnBuiltFromSceneDataSways)
{
    // Must come before Load, which has only the type names in the JSON to build the components
    // from.
    Model::Physics::Verlet_integration::RegisterVerletComponents();
    auto document = nlohmann::json::parse(R"({"nodes": [
      {"name": "Base", "components": [{"type": "VerletBody", "fields": {"Locked": true}}]},
      {"name": "Slot", "position": [0, 1, 1], "components": [
        {"type": "VerletBody", "fields": {"ApplyInertia": false}},
        {"type": "VerletConnection", "fields": {"BodyA": "Base", "BodyB": "Slot"}},
        {"type": "VerletSpringConstraint", "fields": {"Connection": "Slot", "DampeningFactor": 0.5}}]},
      {"name": "Solver", "components": [
        {"type": "VerletSolver", "fields": {"solverIterations": 1, "bodies": ["Base", "Slot"]}}]}]})");
    Engine::Scene scene;
    scene.SetRethrowExceptions(true);
    Engine::SceneLoader loader;
    auto result = loader.Load(scene, document, "column.json");
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);

    // Moved after loading, when the spring's rest offset is already taken: of the 2 units, a
    // damping of 0.5 passes on 1 in the single iteration.
    scene.Find("Base")->SetPosition({2, 0, 0});
    scene.Step(scene.FixedDeltaTime());
    EXPECT_EQ(scene.Find("Slot")->Position(), Engine::Vec3(1, 1, 1)); // half of the offset, at its height
}
