/*
 * Builds a parent node with a "Body" child to check that materials keep their address and die with
 * their renderer, and that a component search honours the requested type across both nodes.
 */
#include "engine/render/Renderer.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Renderer, MaterialsStayPutWhenMoreAreAddedAndGoWithTheirRenderer)
{
    Engine::Scene scene;
    Engine::Node& zombie = scene.CreateNode("Zombie");
    auto& skin = scene.CreateNode("Body", &zombie).AddComponent<Engine::SkinnedMeshRenderer>();
    // Taken before the additions, so the later address comparison shows whether growth moved the
    // material.
    Engine::Ref<Engine::Material> first(&skin.GetMaterial());
    // One material exists already, so eight more make nine: index 8 is the last valid one.
    for (int i = 0; i < 8; ++i)
        skin.AddMaterial({0, 1, 0, 1});
    EXPECT_EQ(skin.MaterialCount(), 9u);
    EXPECT_EQ(first.Get(), &skin.MaterialAt(0));
    EXPECT_EQ(skin.MaterialAt(8).mainColor, (Engine::Rgba{0, 1, 0, 1}));
    EXPECT_THROW(
        {
            try {
                skin.MaterialAt(9);
            } catch (const Engine::IndexOutOfRangeException& e) {
                EXPECT_STREQ(e.what(), "[Renderer] Material index 9 is out of range");
                // Rethrown because EXPECT_THROW fails if the inner catch swallows the exception.
                throw;
            }
        },
        Engine::IndexOutOfRangeException);

    // Destroying the parent takes the child's renderer along, which clears the reference.
    scene.DestroyImmediate(zombie);
    EXPECT_FALSE(first);
}

TEST(Renderer, SkinnedMeshesAreFoundApartFromRigidOnes)
{
    Engine::Scene scene;
    Engine::Node& zombie = scene.CreateNode("Zombie");
    zombie.AddComponent<Engine::MeshRenderer>().SetShape(Engine::EMeshShape::Capsule);
    scene.CreateNode("Body", &zombie).AddComponent<Engine::SkinnedMeshRenderer>();
    std::vector<Engine::SkinnedMeshRenderer*> skinned;
    zombie.GetComponentsInChildren(skinned);
    std::vector<Engine::Renderer*> all;
    // Searching by the base type finds both renderers, on the node itself and on its child.
    zombie.GetComponentsInChildren(all);
    EXPECT_EQ(skinned.size(), 1u);
    EXPECT_EQ(all.size(), 2u);
    // Index 0 relies on the parent's own component being listed before the child's.
    EXPECT_EQ(Engine::ParseEnum<Engine::EMeshShape>("Capsule"), all[0]->Shape());
}
