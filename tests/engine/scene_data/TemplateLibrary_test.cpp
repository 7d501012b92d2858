/*
 * Loads scene templates from JSON files in a temporary folder and checks what comes out of them.
 * The fixture registers three small components, points a template library at the folder and keeps
 * one scene. A test writes its template files first, then loads or checks a level whose Spawns
 * component refers to them by path relative to that folder. The tests cover separate state per
 * instance, the text of nested error messages, and events wired inside the instance that raises
 * them.
 */
#include "engine/curve/AnimationCurve.h"
#include "engine/scene/Scene.h"
#include "engine/scene_data/FieldCodec.h"
#include "engine/scene_data/SceneLoader.h"
#include "engine/scene_data/TemplateLibrary.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Plays two parts: in a level it holds the reference to a template, and inside a template it
// supplies the size and curve that instances must not share.
struct Spawns : Engine::Component {
    Engine::ObjectTemplate prefab;
    float size = 0;
    Engine::AnimationCurve curve;
};

struct Pinger : Engine::Component {
    Engine::Event<> onPing;
};

struct Counter : Engine::Component {
    int pings = 0;
    void Ping() { ++pings; }
};

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// loader opens it. Existing folders are accepted, which lets a test write several files into one.
void Write(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Member order matters: the library is built from the folder's path, and destruction runs in
// reverse, so the scene goes first and the folder last.
struct TemplateFixture : testing::Test {
    TestSupport::TempFolder assets;
    Engine::TemplateLibrary library{assets.Path()};
    Engine::Scene scene;
    TemplateFixture()
    {
        // The registry is reached through a shared instance, yet this runs again for each test.
        // Spawns is registered in two calls, and the tests rely on the second adding to the first,
        // since one template sets both size and curve.
        Engine::ComponentRegistry::Instance().Register<Spawns>().Field("prefab", &Spawns::prefab).Field("size",
                                                                                                      &Spawns::size);
        Engine::ComponentRegistry::Instance().Register<Spawns>().Field("curve", &Spawns::curve);
        Engine::ComponentRegistry::Instance().Register<Pinger>().Field("onPing", &Pinger::onPing);
        Engine::ComponentRegistry::Instance().Register<Counter>().Operation("Ping", &Counter::Ping);
    }

    // Loads a level whose one node names the template file; its errors, if any, are the test's failure.
    const Engine::ObjectTemplate& LoadSpawnerOf(const std::string& file)
    {
        // The returned reference points into the Spawner's component, so it is good only while
        // that node stays in the scene. A fatal ASSERT can't be used here because it needs a
        // function returning void.
        Engine::SceneLoader loader(&library);
        auto result = loader.Load(scene,
                                  nlohmann::json{{"nodes", {{{"name", "Spawner"},
                                                             {"components", {{{"type", "Spawns"},
                                                                              {"fields", {{"prefab", file}}}}}}}}}},
                                  "level.json");
        EXPECT_TRUE(result.Ok()) << testing::PrintToString(result.errors);
        return scene.Find("Spawner")->GetComponent<Spawns>()->prefab;
    }
};

} // namespace

TEST_F(TemplateFixture, ASceneNamesATemplateFileAndInstancesAreIndependent)
{
    Write(assets.Path() / "templates/corpse.json",
          R"({"nodes": [{"name": "Corpse", "components": [{"type": "Spawns", "fields": {"size": 2, "curve": [[0, 0], [1, 3]]}}],
                         "children": [{"name": "Body"}]}]})");
    const Engine::ObjectTemplate& prefab = LoadSpawnerOf("templates/corpse.json");
    // Stops the test before an empty template is read or instantiated.
    ASSERT_TRUE(prefab);
    EXPECT_EQ(prefab.Name(), "Corpse");
    EXPECT_EQ(prefab.Root().GetComponent<Spawns>()->size, 2.0f) << "the template's own copy can be read";

    Engine::Node& first = prefab.Instantiate(scene, {1, 0, 0}, Engine::Math::Identity);
    Engine::Node& second = prefab.Instantiate(scene);
    first.GetComponent<Spawns>()->size = 5;
    // The third key goes to the first instance alone. The second must still have two, and so must
    // one instantiated afterwards, which shows that the edit didn't reach the template either.
    first.GetComponent<Spawns>()->curve.AddKey({2, 9, 0, 0});
    EXPECT_EQ(second.GetComponent<Spawns>()->size, 2.0f);
    // The curve is decoded from the template once; each instance still holds a copy of its own.
    EXPECT_EQ(second.GetComponent<Spawns>()->curve.Keys().size(), 2u);
    EXPECT_EQ(second.GetComponent<Spawns>()->curve.Evaluate(1), 3.0f);
    EXPECT_EQ(prefab.Instantiate(scene).GetComponent<Spawns>()->curve.Keys().size(), 2u);
    EXPECT_NE(first.Find("Body"), nullptr);
    EXPECT_EQ(first.Position(), Engine::Vec3(1, 0, 0));
}

TEST_F(TemplateFixture, ABrokenTemplateIsReportedWhileTheSceneLoads)
{
    Write(assets.Path() / "templates/bad.json", R"({"nodes": [{"name": "Bad", "components": [{"type": "Nope"}]}]})");
    Write(assets.Path() / "templates/two.json", R"({"nodes": [{"name": "A"}, {"name": "B"}]})");
    Engine::SceneLoader loader(&library);
    // One component per kind of failure: an unknown type, two top nodes and a file that was never
    // written. The errors are expected in component order, so one bad template must not hide the
    // next.
    auto errors = loader.Check(nlohmann::json::parse(R"({"nodes": [{"name": "S", "components": [
        {"type": "Spawns", "fields": {"prefab": "templates/bad.json"}},
        {"type": "Spawns", "fields": {"prefab": "templates/two.json"}},
        {"type": "Spawns", "fields": {"prefab": "templates/missing.json"}}]}]})"),
                               "level.json");
    // Fatal, because the lines below index the list.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_THAT(errors[0], testing::EndsWith("bad.json: /nodes/0 (Bad)/components/0/type: unknown component type \"Nope\""));
    EXPECT_THAT(errors[1], testing::EndsWith("two.json: /nodes: a template holds exactly one top node"));
    EXPECT_THAT(errors[2], testing::EndsWith("missing.json: cannot open the file"));
    // The message starts with the place in the level and ends with the place in the template.
    // Matching both ends leaves the folder's changing path out of the test.
    EXPECT_THAT(errors[0], testing::StartsWith("level.json: /nodes/0 (S)/components/0/fields/prefab: in the template: "));
}

// A template's scene events are read from its document once; every instance must still be wired to its own nodes.
TEST_F(TemplateFixture, EachInstanceOfATemplateCallsItsOwnNodesFromItsEvents)
{
    // The same call is listed twice on purpose: both entries must be kept, so one Raise adds 2 to
    // the counter.
    Write(assets.Path() / "templates/bell.json",
          R"({"nodes": [{"name": "Bell", "components": [{"type": "Pinger", "fields": {"onPing": [
                           {"node": "Bell/Clapper", "component": "Counter", "operation": "Ping"},
                           {"node": "Bell/Clapper", "component": "Counter", "operation": "Ping"}]}}],
                         "children": [{"name": "Clapper", "components": [{"type": "Counter"}]}]}]})");
    const Engine::ObjectTemplate& prefab = LoadSpawnerOf("templates/bell.json");
    ASSERT_TRUE(prefab);

    // The three instances have equal node names, so the path Bell/Clapper must be resolved within
    // each one. Raising 0, 1 and 2 times gives 0, 2 and 4; if all were wired to the first bell,
    // the result would be 6, 0, 0.
    std::vector<Engine::Node*> bells;
    for (int i = 0; i < 3; ++i)
        bells.push_back(&prefab.Instantiate(scene));
    bells[1]->GetComponent<Pinger>()->onPing.Raise();
    bells[2]->GetComponent<Pinger>()->onPing.Raise();
    bells[2]->GetComponent<Pinger>()->onPing.Raise();
    std::vector<int> pings;
    for (Engine::Node* bell : bells)
        pings.push_back(bell->Find("Clapper")->GetComponent<Counter>()->pings);
    EXPECT_THAT(pings, testing::ElementsAre(0, 2, 4));
}
