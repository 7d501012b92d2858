/*
 * Pins down the text that DebugHelpers::ValueToString gives for a component's field, chosen by the
 * field's declared type. Inspected supplies one member per kind with known defaults. The first
 * test describes the members by hand through FieldInfo::Of, and the second takes the descriptions
 * from the component registry, which must give the same texts.
 */
#include "helpers/DebugHelpers.h"

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace Sample::Debugging {
// An enum field prints its dotted type name, so the value Angry never shows up in the text.
enum class EMood { Calm, Angry };

class Target : public Engine::Component {};

// The defaults are the expected texts of the tests below; changing one means changing both tests.
class Inspected : public Engine::Component {
public:
    int count = 42;
    float speed = 1.5f;
    bool enabled = true;
    char letter = 'A';
    std::string title = "crate";
    std::vector<int> items{1, 2, 3};
    Engine::Ref<Target> target;
    Target* rawTarget = nullptr;
    Engine::Vec3 offset{1, 2, 3};
    EMood mood = EMood::Angry;

    void SetLevel(int value) { level = value; }
    int Level() const { return level; }

private:
    // Private, so it can be registered only as a property through SetLevel and Level, not as a
    // plain field.
    int level = 7;
};
} // namespace Sample::Debugging

using Helpers::DebugHelpers;
using Engine::FieldInfo;
using Sample::Debugging::Inspected;

TEST(DebugHelpers, ValueToStringByKindOfDeclaredType)
{
    Engine::Scene scene;
    Engine::Node& node = scene.CreateNode("node");
    auto& inspected = node.AddComponent<Inspected>();
    auto text = [&](const FieldInfo& field) { return DebugHelpers::ValueToString(field, inspected); };

    EXPECT_EQ(text(FieldInfo::Of("count", &Inspected::count)), "42");
    EXPECT_EQ(text(FieldInfo::Of("speed", &Inspected::speed)), "1.5");
    EXPECT_EQ(text(FieldInfo::Of("enabled", &Inspected::enabled)), "True");
    // A char prints as its number, 65 for 'A', not as a letter.
    EXPECT_EQ(text(FieldInfo::Of("letter", &Inspected::letter)), "65");
    EXPECT_EQ(text(FieldInfo::Of("title", &Inspected::title)), "crate");
    // A list prints how many elements it has, not the elements.
    EXPECT_EQ(text(FieldInfo::Of("items", &Inspected::items)), "3");
    EXPECT_EQ(text(FieldInfo::Of("target", &Inspected::target)), "NULL");
    EXPECT_EQ(text(FieldInfo::Of("rawTarget", &Inspected::rawTarget)), "NULL");
    EXPECT_EQ(text(FieldInfo::Of("mood", &Inspected::mood)), "Sample.Debugging.EMood");

    // A present reference names its declared type shortly; destroying the target makes it absent again.
    Engine::Node& other = scene.CreateNode("other");
    inspected.target = &other.AddComponent<Sample::Debugging::Target>();
    // Both fields now point to the same object, so the Ref and the raw pointer are expected to
    // read alike.
    inspected.rawTarget = inspected.target.Get();
    EXPECT_EQ(text(FieldInfo::Of("target", &Inspected::target)), "Target");
    EXPECT_EQ(text(FieldInfo::Of("rawTarget", &Inspected::rawTarget)), "Target");
    scene.DestroyImmediate(other);
    // The Ref notices that its target is gone. The raw pointer does not and now dangles, so it
    // must not be read here.
    EXPECT_EQ(text(FieldInfo::Of("target", &Inspected::target)), "NULL");

    // A text field whose description reads nothing is absent, not empty.
    FieldInfo absent = FieldInfo::Of("title", &Inspected::title);
    // Replaces the reader with one that returns an empty Value, which has to come out as nullopt
    // so that callers can tell it from an empty string.
    absent.read = [](const Engine::Component&) { return Engine::Value(); };
    EXPECT_EQ(text(absent), std::nullopt);
}

// Debug views read the registry's own fields: a registered field or property describes itself as above.
TEST(DebugHelpers, ValueToStringOfRegisteredFields)
{
    // The registry is one shared instance, so this registration stays for later tests in the same
    // process. It has to come before Find, whose result is dereferenced at once.
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<Inspected>()
        .Field("count", &Inspected::count)
        .Field("title", &Inspected::title)
        .Field("items", &Inspected::items)
        .Field("target", &Inspected::target)
        .Property("level", &Inspected::SetLevel, &Inspected::Level);
    const Engine::ComponentTypeInfo& info = *registry.Find(typeid(Inspected));
    Engine::Scene scene;
    auto& inspected = scene.CreateNode("node").AddComponent<Inspected>();

    const std::pair<const char*, const char*> cases[] = {
        {"count", "42"}, {"title", "crate"}, {"items", "3"}, {"target", "NULL"}, {"level", "7"}};
    for (const auto& [field, text] : cases) {
        SCOPED_TRACE(field);
        // The level case goes through the getter, since a property has no member to read.
        EXPECT_EQ(DebugHelpers::ValueToString(*info.FindField(field), inspected), text);
    }
}
