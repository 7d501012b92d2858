/*
 * Checks how GatherRenderItems turns a scene into a flat list of items to draw. Each test builds a
 * small node tree, gathers it into a vector and reads the items back: which renderers appear and
 * in what order, what colour they carry, where the world matrix sends points of the unit shape,
 * and when an item counts as a character. No scene step comes before the gathering, so the nodes
 * and renderers set up in the test decide the result.
 */
#include "engine/window/RenderItem.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <vector>

using Engine::EMeshShape;
using Engine::RenderItem;
using Engine::Vec3;

namespace {

// With w = 1 the matrix's translation moves the point as well; the w of the result is dropped,
// which is fine for an affine matrix.
Vec3 Apply(const glm::mat4& m, Vec3 p) { return Vec3(m * glm::vec4(p, 1)); }

void ExpectNear(Vec3 actual, Vec3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

} // namespace

TEST(RenderItem, GathersActiveMeshesInSceneOrderWithTheirColourAndCharacterFlag)
{
    Engine::Scene scene;
    auto& ground = scene.CreateNode("Ground").AddComponent<Engine::MeshRenderer>();
    ground.SetShape(EMeshShape::Plane);
    Engine::Node& zombie = scene.CreateNode("Zombie");
    auto& body = scene.CreateNode("Body", &zombie).AddComponent<Engine::SkinnedMeshRenderer>();
    body.SetShape(EMeshShape::Capsule);
    body.GetMaterial().mainColor = {1, 0, 0, 1};
    body.AddMaterial({0, 0, 1, 1}); // only the first material colours a shape
    Engine::Node& hidden = scene.CreateNode("Hidden");
    hidden.AddComponent<Engine::MeshRenderer>();
    scene.CreateNode("Below hidden", &hidden).AddComponent<Engine::MeshRenderer>();
    // Set on the parent alone, so the child's absence below shows that an inactive node takes its
    // descendants with it.
    hidden.SetActive(false);
    scene.CreateNode("Empty");

    std::vector<RenderItem> items{RenderItem{}}; // stale entries are dropped
    Engine::GatherRenderItems(scene, items);

    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].shape, EMeshShape::Plane);
    EXPECT_FALSE(items[0].character);
    EXPECT_EQ(items[1].shape, EMeshShape::Capsule);
    EXPECT_TRUE(items[1].character);
    EXPECT_EQ(items[1].color, (Engine::Rgba{1, 0, 0, 1}));

    body.GetMaterial().mainColor = {0, 1, 0, 0.5f}; // a flash in progress shows on the next frame
    zombie.SetActive(false);
    hidden.SetActive(true);
    Engine::GatherRenderItems(scene, items);
    // Ground, Hidden and Below hidden: Body has gone with its parent Zombie.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].shape, EMeshShape::Plane);
    zombie.SetActive(true);
    Engine::GatherRenderItems(scene, items);
    // Body is back in its place in scene order, index 1 right after Ground, not at the end of the
    // list.
    EXPECT_EQ(items[1].color, (Engine::Rgba{0, 1, 0, 0.5f}));
}

TEST(RenderItem, WorldMatrixCarriesTheUnitShapeThroughSizeAndTheNodesPlacement)
{
    Engine::Scene scene;
    Engine::Node& parent = scene.CreateNode("Parent");
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalScale(Vec3(2));
    Engine::Node& child = scene.CreateNode("Child", &parent);
    child.SetLocalPosition({0, 1, 0});
    child.SetLocalRotation(Engine::Math::AngleAxis(90, Engine::Math::Up));
    auto& box = child.AddComponent<Engine::MeshRenderer>();
    box.SetSize({1, 2, 3});
    auto& capsule = child.AddComponent<Engine::MeshRenderer>();
    capsule.SetShape(EMeshShape::Capsule);
    // The top is 0.9 above the centre, and the parent's scale of 2 makes that 1.8 in the world;
    // the turn about up leaves this point alone.
    capsule.SetSize({0.5f, 1.8f, 0.5f});

    std::vector<RenderItem> items;
    Engine::GatherRenderItems(scene, items);
    ASSERT_EQ(items.size(), 2u);

    // The box's corner (0.5, 1, 1.5) of its size 1x2x3, scaled by 2, turned a quarter about up (+z to +x).
    const Vec3 centre(10, 2, 0);
    // The child's local (0, 1, 0) is doubled by the parent's scale and moved by (10, 0, 0), which
    // gives (10, 2, 0).
    ExpectNear(Apply(items[0].world, Vec3(0)), centre);
    ExpectNear(Apply(items[0].world, Vec3(0.5f)), centre + Engine::Math::Rotate(child.Rotation(), Vec3(1, 2, 3)));
    // The unit capsule is 2 high: its top reaches half the size's height above the centre.
    ExpectNear(Apply(items[1].world, Vec3(0, 1, 0)), centre + Vec3(0, 1.8f, 0));
}

TEST(RenderItem, OnlyAStandingCapsuleIsACharacter)
{
    // A corpse's shroud is a capsule on its side: a blob under its middle would float beside it.
    struct Case {
        float tiltDegrees;
        bool character;
    };
    // The limit lies between 30 and 90 degrees; 180 shows that an upside-down capsule does not
    // count as standing.
    for (const Case& c : {Case{0, true}, Case{30, true}, Case{90, false}, Case{180, false}}) {
        Engine::Scene scene;
        Engine::Node& node = scene.CreateNode("Shape");
        node.SetLocalRotation(Engine::Math::AngleAxis(c.tiltDegrees, Vec3(0, 0, 1)));
        node.AddComponent<Engine::MeshRenderer>().SetShape(EMeshShape::Capsule);
        std::vector<RenderItem> items;
        Engine::GatherRenderItems(scene, items);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].character, c.character) << "tilted " << c.tiltDegrees << " degrees";
    }
}
