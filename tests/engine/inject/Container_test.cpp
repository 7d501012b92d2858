/*
 * Checks that a container fills the declared fields of components with bound services before their
 * creation callback runs. The fixture declares fields, binds services and installs the container
 * on a scene, after which components made there are filled, whether they come from a template, a
 * setup block or a single call. One component notes during creation what it was given, which tells
 * a field filled in time from one filled late. Failures are read back as captured log lines or as
 * exception texts.
 */
#include "engine/core/Log.h"
#include "engine/inject/Container.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Engine::Component;
using Engine::Container;
using Engine::Inject;
using Engine::Node;
using Engine::ObjectTemplate;
using Engine::Scene;
using Engine::ScopedLogCapture;

namespace Fixture {

// Shared by the slots of a test, so handedOut counts how many creation callbacks ran with the
// service in place.
struct Pools {
    int handedOut = 0;
};

class IStore {
public:
    virtual ~IStore() = default;
    virtual std::string Name() const = 0;
};

struct PrefsStore final : IStore {
    std::string Name() const override { return "prefs"; }
};

// A service that is itself a component, so it can be destroyed while fields point at it.
struct Factory final : Component {};

// Uses its services in "on creation", which is where a missing injection would show.
struct Slot final : Component {
    Inject<Pools> pools;
    Inject<IStore> store;
    bool poolsAtCreation = false;
    std::string storeAtCreation;

    void OnCreation() override
    {
        // Noted now, because a field filled after creation would look the same to a test that
        // reads it later.
        poolsAtCreation = static_cast<bool>(pools);
        if (pools)
            ++pools->handedOut;
        storeAtCreation = store ? store->Name() : "none";
    }
};

class ASerializer : public Component {
public:
    // Declared to the container on this base, so a derived component gets it only if declarations
    // are applied to derived types too.
    Inject<IStore> repository;
};

class StackSerializer final : public ASerializer {
public:
    Inject<Factory> factory;
};

} // namespace Fixture

using namespace Fixture;

namespace {

class ContainerTest : public testing::Test {
protected:
    ContainerTest()
    {
        // The text is what a missing binding is reported under, as in Fixture.Slot.pools.
        container.Declare(&Slot::pools, "pools");
        container.Declare(&Slot::store, "store");
        container.Declare(&ASerializer::repository, "repository");
        container.Declare(&StackSerializer::factory, "factory");
        container.Bind<Pools>(pools);
        // The type argument is what fields are matched by: an Inject<IStore> field finds the
        // object although its own type is PrefsStore.
        container.Bind<IStore>(store);
        container.Install(scene);
    }

    // A slot on the root and on a child: every component of the hierarchy is filled.
    static ObjectTemplate SlotTemplate()
    {
        return ObjectTemplate::WithRoot("Grave", [](Node& root) {
            root.AddComponent<Slot>();
            root.GetScene().CreateNode("Inner", &root).AddComponent<Slot>();
        });
    }

    // Members are destroyed from the last to the first, so the container and the services go
    // before the scene.
    Scene scene;
    Container container;
    Pools pools;
    PrefsStore store;
};

} // namespace

TEST_F(ContainerTest, TemplateInstancesAreFilledBeforeCreationAndIndependent)
{
    Node& parent = scene.CreateNode("Graveyard");
    const ObjectTemplate grave = SlotTemplate();

    Node& first = container.Instantiate(grave, parent);
    Node& second = container.Instantiate(grave, {5, 0, 5}, Engine::Quat(1, 0, 0, 0), &parent);

    for (Node* instance : {&first, &first.Child(0), &second, &second.Child(0)}) {
        SCOPED_TRACE(instance->Path());
        const Slot& slot = *instance->GetComponent<Slot>();
        EXPECT_TRUE(slot.poolsAtCreation);
        EXPECT_EQ(slot.storeAtCreation, "prefs");
        // Injection hands out the bound object itself, not a copy.
        EXPECT_EQ(slot.pools.Get(), &pools);
    }
    EXPECT_NE(first.GetComponent<Slot>(), second.GetComponent<Slot>());
    // Two instances with a root slot and an inner slot each make 2 * 2 = 4; a slot created twice
    // would raise the count.
    EXPECT_EQ(pools.handedOut, 4);
    EXPECT_FALSE(grave.Root().GetComponent<Slot>()->pools) << "the template's own copy is never injected";
}

TEST_F(ContainerTest, AMissingBindingIsReportedByComponentAndFieldAndTheFieldStaysEmpty)
{
    Container bare;
    bare.Declare(&Slot::pools, "pools");
    bare.Declare(&Slot::pools, "pools"); // declared again: replaces, so reported once per component
    bare.Declare(&Slot::store, "store");
    bare.Bind<IStore>(store);
    Scene other;
    bare.Install(other);
    ScopedLogCapture log;

    Node& instance = bare.Instantiate(SlotTemplate(), {0, 0, 0}, Engine::Quat(1, 0, 0, 0));

    const std::string line = "[Container] No binding for Fixture.Pools needed by Fixture.Slot.pools";
    // The template has two slots, so the same line is expected twice, once for the root and once
    // for Inner.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{line, line}));
    const Slot& slot = *instance.GetComponent<Slot>();
    EXPECT_FALSE(slot.pools);
    EXPECT_FALSE(slot.poolsAtCreation);
    EXPECT_EQ(slot.storeAtCreation, "prefs") << "the other fields are still filled";
    // Without a parent the instance becomes a root of the scene the container is installed on.
    EXPECT_EQ(other.RootCount(), 1u);
}

TEST_F(ContainerTest, InstalledOnASceneItFillsSetupsAndLaterComponents)
{
    Node* root;
    {
        // The block's end closes the setup, so the check on creation has to come after it.
        auto setup = scene.BeginSetup();
        root = &scene.CreateNode("Level");
        root->AddComponent<Slot>();
    }
    EXPECT_TRUE(root->GetComponent<Slot>()->poolsAtCreation);

    Slot& late = scene.CreateNode("Late", root).AddComponent<Slot>();
    EXPECT_TRUE(late.poolsAtCreation);
}

TEST_F(ContainerTest, FieldsDeclaredOnABaseFillEveryDerivedType)
{
    ScopedLogCapture log;
    Factory& factory = scene.CreateNode("Factory").AddComponent<Factory>();
    // Bound after Install but before the serializer exists: a late binding still counts for
    // components created afterwards.
    container.Bind<Factory>(factory);

    auto& serializer = scene.CreateNode("Stack").AddComponent<StackSerializer>();

    EXPECT_EQ(serializer.repository.Get(), &store);
    EXPECT_EQ(serializer.factory.Get(), &factory);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ContainerTest, AFieldReadsEmptyOnceItsServiceIsDestroyed)
{
    Node& factoryNode = scene.CreateNode("Factory");
    container.Bind<Factory>(factoryNode.AddComponent<Factory>());
    auto& serializer = scene.CreateNode("Stack").AddComponent<StackSerializer>();
    ASSERT_TRUE(serializer.factory);

    scene.Destroy(factoryNode);
    // Destroy is deferred, so the field is checked only after a step has carried it out.
    scene.Step(0.02f);

    EXPECT_FALSE(serializer.factory);
    // The binding was never removed, yet it resolves to null once its component is destroyed.
    EXPECT_EQ(container.Resolve<Factory>(), nullptr);
    try {
        (void)*serializer.factory;
        ADD_FAILURE() << "no exception";
    } catch (const Engine::NullReferenceException& error) {
        EXPECT_STREQ(error.what(), "[Inject] The injected field is empty");
    }
}

TEST_F(ContainerTest, InstantiateFillsFieldsOnASceneItIsNotInstalledOn)
{
    Scene other;
    Node& parent = other.CreateNode("Elsewhere");
    ScopedLogCapture log;

    // No container is installed on the parent's scene, so Instantiate itself has to do the filling
    // before creation.
    Node& instance = container.Instantiate(SlotTemplate(), parent);

    EXPECT_TRUE(instance.GetComponent<Slot>()->poolsAtCreation);
    EXPECT_TRUE(instance.Child(0).GetComponent<Slot>()->poolsAtCreation);
    EXPECT_EQ(pools.handedOut, 2) << "each component filled and created once";
    EXPECT_TRUE(log.Errors().empty());
}

TEST(Container, MisuseIsReported)
{
    Container container;
    try {
        // With neither a parent nor an installed scene there is nowhere to put the instance.
        container.Instantiate(ObjectTemplate::WithRoot("X", {}), {0, 0, 0}, Engine::Quat(1, 0, 0, 0));
        ADD_FAILURE() << "no exception";
    } catch (const Engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(),
                     "[Container] An instance without a parent needs the container to be installed on a scene");
    }

    Scene scene;
    {
        // Dies at the end of this block while the scene it is installed on lives on; the next
        // component created there brings this to light.
        Container gone;
        gone.Declare(&Slot::pools, "pools");
        gone.Install(scene);
    }
    ScopedLogCapture log;
    scene.CreateNode("Late").AddComponent<Slot>();
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"[Container] The container installed on this scene is gone; nothing was "
                                        "injected"}));
}
