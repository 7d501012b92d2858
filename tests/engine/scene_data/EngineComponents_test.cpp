/*
 * Loads engine components from JSON scene data and compares the resulting objects or error texts.
 * The first two tests read values back from renderer, animator, slider and curve; the last feeds
 * the loader animation events that nothing can receive and expects Check and Load to refuse them
 * with the same messages. Component classes must be registered before a load, because the data
 * names them only by text.
 */
#include "engine/animation/Animator.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene_data/EngineComponents.h"
#include "engine/scene_data/FieldCodec.h"
#include "engine/scene_data/SceneLoader.h"
#include "engine/ui/Slider.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

TEST(EngineComponents, RenderersAnimatorsAndSlidersLoadFromSceneData)
{
    Engine::RegisterEngineComponents();
    Engine::Scene scene;
    Engine::SceneLoader loader;
    // The first colour has three numbers and the second four, to cover an alpha left out. The
    // slider's value of 4 lies outside its range on purpose.
    auto result = loader.Load(scene, nlohmann::json::parse(R"({"nodes": [{"name": "Zombie", "components": [
        {"type": "SkinnedMeshRenderer", "fields": {"shape": "Capsule", "size": [0.5, 1.8, 0.5],
                                                   "colors": [[0.2, 0.6, 0.2], [1, 1, 1, 0.5]]}},
        {"type": "Animator", "fields": {
            "states": [{"name": "walk", "length": 1, "loop": true}, {"name": "death", "length": 2}],
            "layers": [{"name": "UpperBody", "weight": 0}]}},
        {"type": "Slider", "fields": {"minValue": 0, "maxValue": 1, "value": 4}}]}]})"),
                              "zombie.json");
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);
    Engine::Node& zombie = *scene.Find("Zombie");

    auto* mesh = zombie.GetComponent<Engine::SkinnedMeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Shape(), Engine::EMeshShape::Capsule);
    ASSERT_EQ(mesh->MaterialCount(), 2u);
    // An alpha left out is read as 1.
    EXPECT_EQ(mesh->MaterialAt(0).mainColor, (Engine::Rgba{0.2f, 0.6f, 0.2f, 1}));
    EXPECT_EQ(mesh->MaterialAt(1).mainColor.a, 0.5f);

    auto* animator = zombie.GetComponent<Engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_NE(animator->FindState("death"), nullptr);
    // The only layer in the data gets index 1, so index 0 belongs to a layer the animator has
    // without being told.
    EXPECT_EQ(animator->GetLayerIndex("UpperBody"), 1);
    // The 4 from the file is clamped to the maximum of 1.
    EXPECT_EQ(zombie.GetComponent<Engine::Slider>()->Value(), 1.0f) << "the slider keeps its own range";
}

TEST(EngineComponents, CurvesLoadAsKeys)
{
    struct Curved : Engine::Component {
        Engine::AnimationCurve curve;
    };
    Engine::ComponentRegistry::Instance().Register<Curved>().Field("curve", &Curved::curve);
    Engine::Scene scene;
    Engine::SceneLoader loader;
    // Keys may be given with two numbers or with four; the middle one uses the long form. The
    // first two are time and value, as the evaluation at 0.5 shows.
    auto result = loader.Load(
        scene, nlohmann::json::parse(R"({"nodes": [{"name": "A", "components": [{"type": "Curved",
               "fields": {"curve": [[0, 0], [0.5, 1, 0, 0], [1, 0]]}}]}]})"),
        "curve.json");
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);
    const auto& curve = scene.Find("A")->GetComponent<Curved>()->curve;
    EXPECT_EQ(curve.Keys().size(), 3u);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 1.0f);
}

namespace {
struct Footsteps : Engine::Component {
    void Footstep() {}
};
} // namespace

// A misspelt animation event is refused as the file loads (and so by `gravekeeper check`), naming the file, the
// event's place in it and the node, where it used to be only a log line at each firing. The animator's own node
// receives its events, from components before or after it.
TEST(EngineComponents, AnAnimationEventNoComponentOfItsNodeReceivesIsALoadError)
{
    Engine::RegisterEngineComponents();
    Engine::ComponentRegistry::Instance().Register<Footsteps>().Operation("Footstep", &Footsteps::Footstep);
    // Event 0 is spelt right and event 1 is not, so the expected errors can tell a missing
    // receiver from a wrong name.
    constexpr const char* kWalk = R"({"type": "Animator", "fields": {"states": [{"name": "walk", "loop": true,
        "events": [{"time": 0.2, "operation": "Footstep"}, {"time": 0.5, "operation": "Footstpe"}]}]}})";
    // The first argument is the animator's place among the model's components, which is 1 when the
    // receiver stands before it.
    const auto unreceived = [](int component, int event, const char* operation) {
        return fmt::format("zombie.json: /nodes/0 (Zombie)/children/0 (Model)/components/{}/fields/states/0/events/{}/"
                           "operation: animation event \"{}\" has no receiver on node \"Zombie/Model\" (no component "
                           "of it has that operation)",
                           component, event, operation);
    };
    // In the third case the receiver sits on the parent, which does not count, so the correctly
    // spelt event is refused too.
    const struct {
        const char* what;
        std::string modelComponents;
        std::string zombieComponents;
        std::vector<std::string> errors;
    } cases[] = {
        {"a receiver after the animator", fmt::format(R"({}, {{"type": "Footsteps"}})", kWalk), "",
         {unreceived(0, 1, "Footstpe")}},
        {"a receiver before the animator", fmt::format(R"({{"type": "Footsteps"}}, {})", kWalk), "",
         {unreceived(1, 1, "Footstpe")}},
        {"a receiver only on the parent", kWalk, R"({"type": "Footsteps"})",
         {unreceived(0, 0, "Footstep"), unreceived(0, 1, "Footstpe")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Scene scene;
        Engine::SceneLoader loader;
        // Doubled braces come out of the formatter as single ones. An empty component text leaves
        // an empty array, which is valid.
        const auto document = nlohmann::json::parse(
            fmt::format(R"({{"nodes": [{{"name": "Zombie", "components": [{}],
                            "children": [{{"name": "Model", "components": [{}]}}]}}]}})",
                        c.zombieComponents, c.modelComponents));
        EXPECT_EQ(loader.Check(document, "zombie.json"), c.errors);
        auto result = loader.Load(scene, document, "zombie.json");
        EXPECT_EQ(result.errors, c.errors);
        // A refused document leaves no nodes behind.
        EXPECT_EQ(scene.RootCount(), 0u);
    }
}
