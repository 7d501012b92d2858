/*
 * Exercises building a small hierarchy once as a template and stamping copies of it into scenes.
 * GraveTemplate supplies the recipe, and the Grave components it attaches record what they saw
 * and, while journal is set, the order of their phases. The tests then change, place or misuse
 * instances and compare the results with the template's own nodes, which must stay as built and
 * must not run.
 */
#include "engine/core/Errors.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using Engine::Component;
using Engine::Node;
using Engine::ObjectTemplate;
using Engine::Quat;
using Engine::Scene;
using Engine::Vec3;

namespace {

// Null means that nothing is recorded. A test that points it at a local vector must set it back to
// null before that vector dies, because Graves in later tests write through it.
std::vector<std::string>* journal = nullptr;

// Records its phases, and what it sees of its hierarchy when it is created.
struct Grave final : Component {
    int capacity = 3;
    int creations = 0;
    bool sawChild = false;
    Vec3 positionAtCreation{0};

    void OnCreation() override
    {
        ++creations;
        // Found by name, so this is true only if the child was already attached when creation ran.
        sawChild = GetNode().Find("Headstone") != nullptr;
        positionAtCreation = GetNode().Position();
        if (journal)
            journal->push_back("create " + GetNode().Name());
    }
    void OnStart() override
    {
        if (journal)
            journal->push_back("start " + GetNode().Name());
    }
};

// The recipe sets capacity to 5 on the root and leaves the headstone's at the default 3, so a 5
// read from an instance's root shows that the recipe's value was carried over.
ObjectTemplate GraveTemplate()
{
    return ObjectTemplate::WithRoot("Grave", [](Node& root) {
        root.SetLocalPosition({0, 1.5f, 0});
        root.AddComponent<Grave>().capacity = 5;
        Node& headstone = root.GetScene().CreateNode("Headstone", &root);
        headstone.SetLocalPosition({0, 0, -1});
        headstone.AddComponent<Grave>();
    });
}

bool Near(Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-4f; }

} // namespace

TEST(ObjectTemplate, InstancesAreIndependentOfEachOtherAndOfTheTemplate)
{
    Scene scene;
    Node& parent = scene.CreateNode("Graveyard");
    scene.CreateNode("Fence", &parent);
    const ObjectTemplate grave = GraveTemplate();

    Node& first = grave.Instantiate(parent);
    Node& second = grave.Instantiate(parent);

    ASSERT_NE(&first, &second);
    // The fence is child 0, so the two instances become children 1 and 2.
    EXPECT_EQ(parent.ChildCount(), 3u);
    EXPECT_EQ(&parent.Child(2), &second);
    EXPECT_TRUE(Near(first.LocalPosition(), {0, 1.5f, 0}));
    EXPECT_EQ(first.GetComponent<Grave>()->capacity, 5);

    first.GetComponent<Grave>()->capacity = 9;
    first.Find("Headstone")->SetLocalPosition({4, 4, 4});
    EXPECT_EQ(second.GetComponent<Grave>()->capacity, 5);
    EXPECT_TRUE(Near(second.Find("Headstone")->LocalPosition(), {0, 0, -1}));
    EXPECT_EQ(grave.Root().GetComponent<Grave>()->capacity, 5);
}

TEST(ObjectTemplate, CreationRunsOnceTheWholeHierarchyIsBuiltAndPlaced)
{
    std::vector<std::string> log;
    journal = &log;
    Scene scene;
    Node& parent = scene.CreateNode("Graveyard");
    // With the parent moved and turned, a placement wrongly taken as local would end up away from
    // (1, 2, 3).
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Engine::Math::AngleAxis(40.0f, Vec3(0, 1, 0)));
    std::vector<std::string> injected;
    scene.SetInjector([&](Component& component) {
        injected.push_back(component.GetNode().Name());
        EXPECT_FALSE(component.Created()) << "injection comes before on creation";
    });

    const Quat rotation = Engine::Math::AngleAxis(30.0f, Vec3(1, 0, 0));
    Node& instance = GraveTemplate().Instantiate(scene, {1, 2, 3}, rotation, &parent);

    EXPECT_EQ(instance.Parent(), &parent);
    EXPECT_TRUE(Near(instance.Position(), {1, 2, 3}));
    // A quaternion and its negation describe the same rotation, so only the size of the dot
    // product counts; near 1 means equal.
    EXPECT_GT(std::abs(glm::dot(instance.Rotation(), rotation)), 0.9999f);
    const Grave& grave = *instance.GetComponent<Grave>();
    EXPECT_TRUE(grave.sawChild);
    EXPECT_TRUE(Near(grave.positionAtCreation, {1, 2, 3}));
    EXPECT_EQ(injected, (std::vector<std::string>{"Grave", "Headstone"}));
    EXPECT_EQ(log, (std::vector<std::string>{"create Grave", "create Headstone"}));
    // The first step adds one start for each of the two components, which takes the log from 2
    // entries to 4.
    scene.Step(0.02f);
    EXPECT_EQ(log.size(), 4u);
    journal = nullptr;
}

TEST(ObjectTemplate, TheTemplatesOwnCopyIsReadableButNeverRuns)
{
    const ObjectTemplate grave = GraveTemplate();
    const Node& root = grave.Root();
    EXPECT_EQ(&root, &grave.Root());
    EXPECT_EQ(root.Name(), "Grave");
    EXPECT_FLOAT_EQ(root.Position().y, 1.5f);
    ASSERT_NE(root.GetComponent<Grave>(), nullptr);
    EXPECT_EQ(root.GetComponent<Grave>()->creations, 0);

    Scene scene;
    Node& instance = grave.Instantiate(scene);
    EXPECT_EQ(instance.GetComponent<Grave>()->creations, 1);
    EXPECT_EQ(grave.Root().GetComponent<Grave>()->creations, 0);
    EXPECT_EQ(scene.RootCount(), 1u);
}

TEST(ObjectTemplate, MisuseFailsWithItsMessage)
{
    Scene scene;
    Scene other;
    Node& foreignParent = other.CreateNode("Elsewhere");
    // This recipe ignores the parent it is handed and builds at the top level, which the third
    // case needs.
    const ObjectTemplate stray("Stray", [](Scene& s, Node*) -> Node& { return s.CreateNode("Stray"); });
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"empty template", [&] { ObjectTemplate().Instantiate(scene); }, "[ObjectTemplate] The template is empty"},
        {"parent in another scene", [&] { GraveTemplate().Instantiate(scene, &foreignParent); },
         "[ObjectTemplate] The parent of an instance of \"Grave\" belongs to another scene"},
        {"root not under the parent", [&] { stray.Instantiate(foreignParent); },
         "[ObjectTemplate] The recipe of \"Stray\" did not build its root under the given parent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const Engine::GameException& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}
