/*
 * Feeds JSON documents and files to the scene loader and compares the built scene, or the exact
 * error texts, with what is expected. LoaderFixture registers the sample classes and holds a scene
 * and a loader; Level is the valid document, and BadCase lists invalid ones with the message each
 * should bring. Check reports without building, Load builds nodes and returns its roots or errors,
 * and the file variants first have to get past the limits on what may be read.
 */
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene_data/FieldCodec.h"
#include "engine/scene_data/SceneLoader.h"
#include "support/Recorder.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <fstream>
#include <gtest/gtest.h>

using nlohmann::json;
using testing::ElementsAre;

namespace LoaderSamples {

enum class EMood { Calm = 0, Angry = 1 };

// Counts calls, so a test can tell which operations ran and with what amount.
struct Target : Engine::Component {
    int hits = 0;
    void Hit() { ++hits; }
    void HitBy(std::int32_t amount) { hits += amount; }
};

// Records what it saw at creation: every field and reference must already be set by then.
struct Sample : Engine::Component {
    // The defaults differ from the values in Level, so a field the loader left out would show up
    // in the comparison.
    float speed = 1;
    std::int32_t count = 0;
    bool loud = false;
    std::string label;
    EMood mood = EMood::Calm;
    Engine::Vec3 offset{0};
    Engine::Ref<Target> target;
    std::vector<Engine::Ref<Target>> targets;
    Engine::Ref<Engine::Node> anchor;
    Engine::Event<> onPoke;

    bool targetSetAtCreation = false;
    // Creation is the earliest phase, so a target resolved afterwards would leave this false.
    void OnCreation() override { targetSetAtCreation = static_cast<bool>(target); }
};

} // namespace LoaderSamples

// Supplies the names used to read the enum from text and to list the choices in an error. A
// specialisation has to be declared before the first use that would instantiate the template,
// which is why it stands above the registration.
template <>
struct Engine::EnumTraits<LoaderSamples::EMood> {
    static constexpr std::string_view FullName = "LoaderSamples.EMood";
    static constexpr std::array<std::pair<LoaderSamples::EMood, std::string_view>, 2> Values{
        {{LoaderSamples::EMood::Calm, "Calm"}, {LoaderSamples::EMood::Angry, "Angry"}}};
};

namespace {

using namespace LoaderSamples;

// Runs for each test of the fixture, so the same classes are registered again and again in one
// process. Target registers operations but no fields, which is why an error about it says "fields:
// none".
void RegisterSamples()
{
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<Target>().Operation("Hit", &Target::Hit).Operation("HitBy", &Target::HitBy);
    registry.Register<Sample>()
        .Field("speed", &Sample::speed)
        .Field("count", &Sample::count)
        .Field("loud", &Sample::loud)
        .Field("label", &Sample::label)
        .Field("mood", &Sample::mood)
        .Field("offset", &Sample::offset)
        .Field("target", &Sample::target)
        .Field("targets", &Sample::targets)
        .Field("anchor", &Sample::anchor)
        .Field("onPoke", &Sample::onPoke);
}

// The references point forward: Root names Goal and Other before either appears in the text, so
// they can be resolved only once the nodes exist. Types are given both with and without their
// prefix. The third event entry names no component and so calls an operation of the node itself.
json Level()
{
    return json::parse(R"({
      "layers": ["trigger"],
      "nodes": [
        {"name": "Root", "position": [1, 2, 3], "rotation": [0, 90, 0], "layer": "trigger",
         "components": [{"type": "LoaderSamples.Sample", "fields": {
            "speed": 2.5, "count": 3, "loud": true, "label": "hello", "mood": "Angry", "offset": [0, 1, 0],
            "target": "Root/Goal", "targets": ["Root/Goal", "Other"], "anchor": "Other",
            "onPoke": [{"node": "Root/Goal", "component": "Target", "operation": "Hit"},
                       {"node": "Root/Goal", "component": "Target", "operation": "HitBy", "args": [10]},
                       {"node": "Other", "operation": "SetActive", "args": [false]}]}}],
         "children": [{"name": "Goal", "components": [{"type": "Target"}]}]},
        {"name": "Other", "active": true, "components": [{"type": "Target"}]}
      ]})");
}

struct LoaderFixture : testing::Test {
    Engine::Scene scene;
    Engine::SceneLoader loader;
    LoaderFixture()
    {
        // Has to come before any load, as the documents name the sample classes by text.
        RegisterSamples();
        scene.SetRethrowExceptions(true);
    }
};

} // namespace

TEST_F(LoaderFixture, SetsEveryFieldAndResolvesReferencesBeforeCreation)
{
    auto result = loader.Load(scene, Level(), "level.json");
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);
    // Goal is a child of Root and is not counted.
    ASSERT_EQ(result.roots.size(), 2u);

    Engine::Node& root = *scene.Find("Root");
    auto* sample = root.GetComponent<Sample>();
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->targetSetAtCreation);
    // 2.5 has an exact float form, so plain equality is enough.
    EXPECT_EQ(sample->speed, 2.5f);
    EXPECT_EQ(sample->count, 3);
    EXPECT_TRUE(sample->loud);
    EXPECT_EQ(sample->label, "hello");
    EXPECT_EQ(sample->mood, EMood::Angry);
    EXPECT_EQ(sample->offset, Engine::Vec3(0, 1, 0));
    // A node path becomes a reference to the component of the field's type on that node; the
    // anchor below, a node reference, becomes the node itself.
    EXPECT_EQ(sample->target.Get(), scene.Find("Root/Goal")->GetComponent<Target>());
    ASSERT_EQ(sample->targets.size(), 2u);
    EXPECT_EQ(sample->targets[1].Get(), scene.Find("Other")->GetComponent<Target>());
    EXPECT_EQ(sample->anchor.Get(), scene.Find("Other"));
    EXPECT_EQ(root.Layer(), scene.GetLayers().NameToLayer("trigger"));
    EXPECT_EQ(root.Position(), Engine::Vec3(1, 2, 3));

    // Hit adds 1 and HitBy adds its argument 10, which gives 11; the third entry then puts Other
    // to sleep.
    sample->onPoke.Raise();
    EXPECT_EQ(sample->target->hits, 11);
    EXPECT_FALSE(scene.Find("Other")->ActiveSelf());
}

// The name becomes part of the test's name, so it has to consist of letters, digits and
// underscores.
struct BadCase {
    const char* name;
    const char* document;
    const char* error;
};

class LoaderErrors : public LoaderFixture, public testing::WithParamInterface<BadCase> {};

TEST_P(LoaderErrors, NameTheFilePathAndWhatWasExpectedAndLoadNothing)
{
    auto result = loader.Load(scene, json::parse(GetParam().document), "bad.json");
    ASSERT_FALSE(result.Ok());
    // Looks for the message among the errors, since a document may bring others besides the one
    // under test.
    EXPECT_THAT(result.errors, testing::Contains(GetParam().error));
    EXPECT_EQ(scene.RootCount(), 0u) << "nothing is left half loaded";
}

// A message gives the file name passed to Load, then the path into the document with the node's
// name after its index, then what is wrong. The two whole numbers lie exactly one beyond the
// limits of a 32-bit int: 2147483647 + 1 and -2147483648 - 1. The last argument turns a case's
// name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    SceneData, LoaderErrors,
    testing::Values(
        BadCase{"UnknownComponent", R"({"nodes": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                "bad.json: /nodes/0 (A)/components/0/type: unknown component type \"Nope\""},
        BadCase{"UnknownField", R"({"nodes": [{"name": "A", "components": [{"type": "Target", "fields": {"x": 1}}]}]})",
                "bad.json: /nodes/0 (A)/components/0/fields/x: unknown field \"x\" of LoaderSamples.Target (fields: none)"},
        BadCase{"WrongKind",
                R"({"nodes": [{"name": "A", "components": [{"type": "Sample", "fields": {"speed": "fast"}}]}]})",
                "bad.json: /nodes/0 (A)/components/0/fields/speed: expected a number, found the text \"fast\""},
        // Beyond an int's range a whole number used to wrap silently (4294967296 loaded as 0).
        BadCase{"WholeNumberAboveTheIntRange",
                R"({"nodes": [{"name": "A", "components": [{"type": "Sample", "fields": {"count": 2147483648}}]}]})",
                "bad.json: /nodes/0 (A)/components/0/fields/count: expected a whole number, found the number 2147483648"},
        BadCase{"WholeNumberBelowTheIntRange",
                R"({"nodes": [{"name": "A", "components": [{"type": "Sample", "fields": {"count": -2147483649}}]}]})",
                "bad.json: /nodes/0 (A)/components/0/fields/count: expected a whole number, found the number -2147483649"},
        BadCase{"BadEnum",
                R"({"nodes": [{"name": "A", "components": [{"type": "Sample", "fields": {"mood": "Sad"}}]}]})",
                "bad.json: /nodes/0 (A)/components/0/fields/mood: expected one of Calm, Angry (LoaderSamples.EMood), "
                "found the text \"Sad\""},
        BadCase{"MissingPath",
                R"({"nodes": [{"name": "A", "components": [{"type": "Sample", "fields": {"target": "A/B"}}]}]})",
                "bad.json: /nodes/0 (A)/components/0/fields/target: no node \"A/B\" in this file"},
        BadCase{"PathWithoutTheComponent",
                R"({"nodes": [{"name": "A", "components": [{"type": "Sample", "fields": {"target": "A"}}]}]})",
                "bad.json: /nodes/0 (A)/components/0/fields/target: node \"A\" has no LoaderSamples.Target"},
        BadCase{"UnknownOperation",
                R"({"nodes": [{"name": "A", "components": [{"type": "Target"}, {"type": "Sample", "fields":
                   {"onPoke": [{"node": "A", "component": "Target", "operation": "Kick"}]}}]}]})",
                "bad.json: /nodes/0 (A)/components/1/fields/onPoke/0: LoaderSamples.Target has no operation \"Kick\""},
        BadCase{"UnknownLayer", R"({"nodes": [{"name": "A", "layer": "water"}]})",
                "bad.json: /nodes/0 (A)/layer: unknown layer \"water\" (list it under \"layers\")"},
        BadCase{"UnknownNodeKey", R"({"nodes": [{"name": "A", "colour": 1}]})",
                "bad.json: /nodes/0 (A)/colour: unknown node key (expected name, position, rotation, scale, active, "
                "layer, components, children)"},
        BadCase{"IgnoredPairOfOne", R"({"layers": ["zombie"], "ignoredLayerPairs": [["zombie"]], "nodes": []})",
                "bad.json: /ignoredLayerPairs/0: expected a pair of layer names"},
        BadCase{"IgnoredPairUnknownLayer",
                R"({"layers": ["zombie"], "ignoredLayerPairs": [["zombie", "ghost"]], "nodes": []})",
                "bad.json: /ignoredLayerPairs/0: unknown layer \"ghost\" (list it under \"layers\")"},
        BadCase{"NoNodes", R"({"things": []})",
                "bad.json: /things: unknown key (expected \"nodes\", \"layers\" or \"ignoredLayerPairs\")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderFixture, CheckReportsWithoutRunningAnyLifecycle)
{
    // The level is valid, so an empty list is the right answer, and the count below shows that
    // checking builds nothing.
    EXPECT_TRUE(loader.Check(Level(), "level.json").empty());
    EXPECT_EQ(scene.RootCount(), 0u);
}

TEST_F(LoaderFixture, MalformedFileNamesTheFile)
{
    auto path = std::filesystem::temp_directory_path() / "gravekeeper-malformed-scene.json";
    {
        // The inner block closes the stream, which flushes the text before the loader opens the
        // file.
        std::ofstream out(path);
        // Breaks off inside the first node, so the object and the array around it are never
        // closed.
        out << "{\"nodes\": [ {\"name\": \"A\" ";
    }
    auto errors = loader.CheckFile(path);
    // Removed ahead of the assertions, so that a failure leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(errors.size(), 1u);
    // The rest of the message is the parser's own wording and is left open.
    EXPECT_THAT(errors[0], testing::StartsWith(path.string() + ": malformed JSON: "));
}

// Each of these used to end the check with an uncaught exception (exit 134) or read without bound.
TEST_F(LoaderFixture, FilesThatCannotBeScenesAreReportedByNameAndWhere)
{
    TestSupport::TempFolder folder;
    const auto overflow = folder.File("overflow.json");
    // 1e400 is well-formed JSON but exceeds the largest double, about 1.8e308. The number starts
    // at column 30 of the second line, which the expected message repeats.
    TestSupport::WriteBytes(overflow, "{\"nodes\": [\n  {\"name\": \"A\", \"position\": [1e400, 0, 0]}]}");
    const auto huge = folder.File("huge.json");
    TestSupport::WriteBytes(huge, "");
    // One byte over the limit is enough to be refused, and the message rounds the size up to 65
    // MB.
    std::filesystem::resize_file(huge, Engine::SceneLoader::kMaxFileBytes + 1); // sparse: nothing is written
    const auto inside = folder.File("levels");
    std::filesystem::create_directory(inside);

    const struct {
        std::filesystem::path file;
        std::string error;
    } cases[] = {
        {overflow, overflow.string() + ": line 2, column 30: a number too large for the game: "
                                       "[json.exception.out_of_range.406] number overflow parsing '1e400'"},
        {huge, huge.string() + ": the file has 65 MB, more than the 64 MB a scene, template or settings file may "
                               "have (is it the right file?)"},
        {inside, inside.string() + ": is a folder, not a file (name a JSON file in it)"},
        {folder.File("missing.json"), folder.File("missing.json").string() + ": cannot open the file"},
        // A device has no size to refuse, and some never end.
        {"/dev/zero", "/dev/zero: is not a regular file (name a JSON file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        // Check and load share the same refusal, and it is the only error, so nothing goes on to
        // parse a file that was turned away.
        EXPECT_THAT(loader.CheckFile(c.file), ElementsAre(c.error));
        auto loaded = loader.LoadFile(scene, c.file);
        EXPECT_THAT(loaded.errors, ElementsAre(c.error));
        EXPECT_EQ(scene.RootCount(), 0u);
    }
}

// Messages name a node by its index and its name, cut when long.
TEST_F(LoaderFixture, PathsNameNodesByIndexAndName)
{
    // Longer than the 40 characters of a name that a message keeps, so the path shows 40 and three
    // dots.
    const std::string longName(60, 'x');
    const std::string longText(100000, 'y');
    // Holds four mistakes in three top-level nodes. The loader goes on after each, and reports
    // them in document order.
    auto result = loader.Load(scene, json::parse(R"({"nodes": [{"name": "Rack", "children": [
        {"name": "Slot0"}, {"name": ")" + longName + R"(", "components": [{"type": "Nope"}]}]}, {"components": 3},
        {"name": "Long", "active": ")" + longText + R"("}]})"),
                              "bad.json");
    // The second node has no name, so its path shows the index alone. It brings two errors,
    // because its components are still examined after the missing name was noted.
    EXPECT_THAT(result.errors,
                ElementsAre("bad.json: /nodes/0 (Rack)/children/1 (" + std::string(40, 'x') +
                                "...)/components/0/type: unknown component type \"Nope\"",
                            "bad.json: /nodes/1: a node needs a \"name\"",
                            "bad.json: /nodes/1/components: expected an array of components, found the number 3",
                            // A long value is cut in the message.
                            "bad.json: /nodes/2 (Long)/active: expected true or false, found the text \"" +
                                std::string(80, 'y') + "\"... (100000 characters)"));
}

// Building a hierarchy recurses per level: a file nested a hundred thousand deep exhausted the stack.
TEST_F(LoaderFixture, RefusesHierarchiesDeeperThanTheLimitWithoutExhaustingTheStack)
{
    // Builds from the innermost node outwards, wrapping it levels - 1 times, so nested(1) is a
    // single node. Moving the node into its new parent avoids copying the growing tree at each
    // turn.
    auto nested = [](std::size_t levels) {
        json node = {{"name", "n"}};
        for (std::size_t i = 1; i < levels; ++i)
            node = {{"name", "n"}, {"children", json::array({std::move(node)})}};
        return json{{"nodes", json::array({std::move(node)})}};
    };
    std::string tooDeepAt = "deep.json: /nodes/0 (n)";
    // Starting from 1, the loop leads to the 256th node. The error is placed at that node's
    // children, the first level that is too deep.
    for (std::size_t i = 1; i < Engine::SceneLoader::kMaxDepth; ++i)
        tooDeepAt += "/children/0 (n)";
    tooDeepAt += "/children: nodes nested deeper than 256 levels";

    // Exactly at the limit, so it must load; the search by path then reaches the innermost node.
    auto deepest = loader.Load(scene, nested(256), "deep.json");
    EXPECT_TRUE(deepest.Ok()) << testing::PrintToString(deepest.errors);
    std::string deepestPath = "n";
    for (std::size_t i = 1; i < Engine::SceneLoader::kMaxDepth; ++i)
        deepestPath += "/n";
    EXPECT_NE(scene.Find(deepestPath), nullptr);
    // Empties the scene, as the loop below expects no roots after a refused load.
    scene.DestroyImmediate(*deepest.roots.at(0));

    // 257 is the first depth refused. At 100000 the message is the same, because the loader stops
    // at the limit and does not go further down.
    for (std::size_t levels : {257u, 100000u}) {
        SCOPED_TRACE(levels);
        auto result = loader.Load(scene, nested(levels), "deep.json");
        EXPECT_THAT(result.errors, ElementsAre(tooDeepAt));
        EXPECT_EQ(scene.RootCount(), 0u);
    }
}

TEST_F(LoaderFixture, WholeNumbersAtTheIntLimitsLoadExactly)
{
    // Held as 64-bit values, so the comparison with the loaded count is made without narrowing the
    // expected number.
    for (std::int64_t limit : {std::int64_t{INT32_MAX}, std::int64_t{INT32_MIN}}) {
        SCOPED_TRACE(limit);
        json component = {{"type", "Sample"}, {"fields", {{"count", limit}}}};
        // The JSON library reads a braced list as an object only if its elements are all pairs
        // that start with a text; otherwise it becomes an array. The extra braces around the node
        // and the component therefore make arrays of one element.
        json document = {{"nodes", {{{"name", "A"}, {"components", {component}}}}}};
        auto result = loader.Load(scene, document, "limits.json");
        ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);
        EXPECT_EQ(scene.Find("A")->GetComponent<Sample>()->count, limit);
        // Clears the first round's node, so that the search for "A" in the second round finds the
        // new one.
        scene.DestroyImmediate(*result.roots.at(0));
    }
}

// An argument beyond an int's range stays a number instead of wrapping, so an int operation refuses it.
TEST_F(LoaderFixture, EventArgumentBeyondTheIntRangeIsNotWrapped)
{
    auto result = loader.Load(scene, json::parse(R"({"nodes": [{"name": "A", "components": [{"type": "Target"},
        {"type": "Sample", "fields": {"onPoke": [{"node": "A", "component": "Target", "operation": "HitBy",
                                                   "args": [4294967296]}]}}]}]})"),
                              "args.json");
    // The argument is only a number at this point. Whether it suits the operation is decided when
    // the event is raised.
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);
    Engine::Node& node = *scene.Find("A");
    // 4294967296 is 2 to the power of 32 and would wrap to 0. The hits alone could not reveal
    // that, since adding 0 also leaves them at 0, so the exception is the real evidence.
    EXPECT_THROW(node.GetComponent<Sample>()->onPoke.Raise(), Engine::InvalidCastException);
    EXPECT_EQ(node.GetComponent<Target>()->hits, 0);
}

TEST_F(LoaderFixture, IgnoredLayerPairsStopCollidingOnlyOnceTheDocumentLoads)
{
    const auto document = nlohmann::json::parse(
        R"({"layers": ["zombie", "trigger"], "ignoredLayerPairs": [["zombie", "zombie"]], "nodes": []})");
    // Defined ahead of the load to have indices to ask about beforehand; the load must use the
    // same index for the same name.
    const int zombie = scene.GetLayers().Define("zombie");
    const int trigger = scene.GetLayers().Define("trigger");
    EXPECT_TRUE(loader.Check(document, "level.json").empty());
    // Check has read the pair by now but must leave the scene's collision rules alone.
    EXPECT_TRUE(scene.System<Engine::PhysicsWorld>().LayersCollide(zombie, zombie));

    ASSERT_TRUE(loader.Load(scene, document, "level.json").Ok());
    EXPECT_FALSE(scene.System<Engine::PhysicsWorld>().LayersCollide(zombie, zombie));
    // A pair that was not listed keeps colliding, so the rule reaches no further than the document
    // says.
    EXPECT_TRUE(scene.System<Engine::PhysicsWorld>().LayersCollide(zombie, trigger));
}
