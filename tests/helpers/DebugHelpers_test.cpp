#include "helpers/DebugHelpers.h"

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace Sample::Debugging {
enum class EMood { Calm, Angry };

class Target : public Engine::Component {};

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
};
} // namespace Sample::Debugging

using Helpers::DebugHelpers;
using Helpers::FieldDescriptor;
using Sample::Debugging::Inspected;

TEST(DebugHelpers, ValueToStringByKindOfDeclaredType)
{
    Engine::Scene scene;
    Engine::Node& node = scene.CreateNode("node");
    auto& inspected = node.AddComponent<Inspected>();
    auto text = [&](const FieldDescriptor& field) { return DebugHelpers::ValueToString(field, inspected); };

    EXPECT_EQ(text(FieldDescriptor::Of<&Inspected::count>("count")), "42");
    EXPECT_EQ(text(FieldDescriptor::Of<&Inspected::speed>("speed")), "1.5");
    EXPECT_EQ(text(FieldDescriptor::Of<&Inspected::enabled>("enabled")), "True");
    EXPECT_EQ(text(FieldDescriptor::Of<&Inspected::letter>("letter")), "65");
    EXPECT_EQ(text(FieldDescriptor::Of<&Inspected::title>("title")), "crate");
    EXPECT_EQ(text(FieldDescriptor::Of<&Inspected::items>("items")), "3");
    EXPECT_EQ(text(FieldDescriptor::Of<&Inspected::target>("target")), "NULL");
    EXPECT_EQ(text(FieldDescriptor::Of<&Inspected::rawTarget>("rawTarget")), "NULL");
    EXPECT_EQ(text(FieldDescriptor::Of<&Inspected::mood>("mood")), "Sample.Debugging.EMood");

    // A present reference names its declared type shortly; destroying the target makes it absent again.
    Engine::Node& other = scene.CreateNode("other");
    inspected.target = &other.AddComponent<Sample::Debugging::Target>();
    inspected.rawTarget = inspected.target.Get();
    EXPECT_EQ(text(FieldDescriptor::Of<&Inspected::target>("target")), "Target");
    EXPECT_EQ(text(FieldDescriptor::Of<&Inspected::rawTarget>("rawTarget")), "Target");
    scene.DestroyImmediate(other);
    EXPECT_EQ(text(FieldDescriptor::Of<&Inspected::target>("target")), "NULL");

    // A text field whose descriptor reads nothing is absent, not empty.
    FieldDescriptor absent{"title", Helpers::EFieldKind::Text, "System.String",
                           [](const Engine::Object&) { return Engine::Value(); }, {}};
    EXPECT_EQ(text(absent), std::nullopt);
}
