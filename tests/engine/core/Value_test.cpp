/*
 * Pins down how a dynamically typed value answers kind tests, casts and name lookups, and how
 * small math and random helpers behave at their edges. A component type and an enumeration
 * declared at the top serve both the value tests and the type-name tests; the enumeration brings
 * its names in a trait specialisation, the component has none. Object references are tried in a
 * live scene, because the object has to die while a value still points at it. Each test builds its
 * own objects, so the tests depend on no order.
 */
#include "engine/core/Errors.h"
#include "engine/core/Math.h"
#include "engine/core/TypeName.h"
#include "engine/core/Value.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace Sample::Things {
// Has no trait: its expected name is the C++ scope and type with dots, Sample.Things.Widget.
struct Widget : Engine::Component {};
// The gap between 0 and 3 keeps a value apart from its position in the table, so a lookup by index
// would miss Blue.
enum class EColour { Red = 0, Blue = 3 };
} // namespace Sample::Things

// Has to stand before the first use of the trait for this enumeration, since a specialisation
// after an implicit instantiation is ill-formed.
template <>
struct Engine::EnumTraits<Sample::Things::EColour> {
    static constexpr std::string_view FullName = "Sample.Things.EColour";
    static constexpr std::array<std::pair<Sample::Things::EColour, std::string_view>, 2> Values{
        {{Sample::Things::EColour::Red, "Red"}, {Sample::Things::EColour::Blue, "Blue"}}};
};

TEST(Value, KindTestsAreExactAndWrongKindsThrowInvalidCast)
{
    Engine::Value integer(std::int32_t{2});
    EXPECT_TRUE(integer.IsInt());
    EXPECT_FALSE(integer.IsFloat());
    EXPECT_EQ(integer.AsInt(), 2);
    // Kinds are not converted: a nonzero int does not become true.
    EXPECT_THROW(integer.AsBool(), Engine::InvalidCastException);
    EXPECT_THROW(Engine::Value().AsInt(), Engine::InvalidCastException);
    EXPECT_EQ(Engine::Value(true).TypeName(), "System.Boolean");
    EXPECT_EQ(Engine::Value(1.5f).TypeName(), "System.Single");
    // A literal is a pointer to char, which C++ would rather turn into a bool than into a string;
    // the name shows that it became a string.
    EXPECT_EQ(Engine::Value("x").TypeName(), "System.String");
}

TEST(Value, ObjectReferencesFollowTheObjectsLife)
{
    Engine::Scene scene;
    Engine::Node& node = scene.CreateNode("n");
    auto& widget = node.AddComponent<Sample::Things::Widget>();
    Engine::Value value(&widget);
    EXPECT_EQ(value.AsObjectOf<Sample::Things::Widget>(), &widget);
    // A live object of another type throws, while an empty value, below, gives null.
    EXPECT_THROW(value.AsObjectOf<Engine::Node>(), Engine::InvalidCastException);
    EXPECT_EQ(Engine::Value().AsObjectOf<Engine::Node>(), nullptr);
    EXPECT_EQ(value.TypeName(), "Sample.Things.Widget");
    scene.DestroyImmediate(node);
    // The value does not keep the widget alive; it reads null instead of the old address.
    EXPECT_EQ(value.AsObject(), nullptr);
}

TEST(TypeName, SavedDataNames)
{
    EXPECT_EQ(Engine::FullTypeNameOf<std::int32_t>(), "System.Int32");
    EXPECT_EQ(Engine::FullTypeNameOf<float>(), "System.Single");
    EXPECT_EQ(Engine::FullTypeNameOf<std::string>(), "System.String");
    EXPECT_EQ(Engine::FullTypeNameOf<bool>(), "System.Boolean");
    EXPECT_EQ(Engine::FullTypeNameOf<Engine::Value>(), "System.Object");
    EXPECT_EQ(Engine::FullTypeNameOf<Sample::Things::EColour>(), "Sample.Things.EColour");
    EXPECT_EQ(Engine::FullTypeNameOf<Sample::Things::Widget>(), "Sample.Things.Widget");
    EXPECT_EQ(Engine::EnumName(Sample::Things::EColour::Blue), "Blue");
    // 7 is not in the table, so its decimal digits stand in for a name.
    EXPECT_EQ(Engine::EnumName(static_cast<Sample::Things::EColour>(7)), "7");
    // Red is 0, so the result itself has to tell found from not found.
    EXPECT_EQ(Engine::ParseEnum<Sample::Things::EColour>("Red"), Sample::Things::EColour::Red);
    EXPECT_FALSE(Engine::ParseEnum<Sample::Things::EColour>("Green"));
}

TEST(Math, NormalizeBelowThresholdGivesZero)
{
    EXPECT_EQ(Engine::Math::Normalize(Engine::Vec3(0.000005f, 0, 0)), Engine::Vec3(0));
    EXPECT_EQ(Engine::Math::Normalize(Engine::Vec2(0.00001f, 0)), Engine::Vec2(0));
    EXPECT_NEAR(glm::length(Engine::Math::Normalize(Engine::Vec3(0.00002f, 0, 0))), 1.0f, 1e-5f);
}

TEST(Math, RotationsFollowTheSceneConvention)
{
    using namespace Engine;
    EXPECT_EQ(Math::LookRotation(Vec3(0)), Math::Identity) << "a zero direction gives the identity";
    Quat right = Math::LookRotation({1, 0, 0});
    EXPECT_NEAR(glm::length(right * Math::Forward - Vec3(1, 0, 0)), 0, 1e-5f);
    EXPECT_NEAR(Math::Angle(Math::Identity, right), 90, 1e-3f);
    Quat halfway = Math::RotateTowards(Math::Identity, right, 45);
    EXPECT_NEAR(Math::Angle(Math::Identity, halfway), 45, 1e-3f);
    // 180 is more than the 90 degrees left, so the target comes back exactly.
    EXPECT_EQ(Math::RotateTowards(Math::Identity, right, 180), right);
    EXPECT_NEAR(glm::length(Math::Euler({0, 90, 0}) * Math::Forward - Vec3(1, 0, 0)), 0, 1e-5f);
    // The way is 5 long: a step of 10 stops on the target, a step of 1 goes a fifth of it, to
    // (0.6, 0.8, 0).
    EXPECT_EQ(Math::MoveTowards(Vec3(0), Vec3(3, 4, 0), 10), Vec3(3, 4, 0));
    EXPECT_NEAR(glm::length(Math::MoveTowards(Vec3(0), Vec3(3, 4, 0), 1) - Vec3(0.6f, 0.8f, 0)), 0, 1e-5f);
}

TEST(Random, SameSeedSameSequenceAndRangeBounds)
{
    Engine::Random a(42), b(42);
    for (int i = 0; i < 100; ++i) {
        int value = a.Range(-10, 9);
        EXPECT_EQ(value, b.Range(-10, 9));
        EXPECT_GE(value, -10);
        // The upper bound is exclusive: 8 is the largest result.
        EXPECT_LT(value, 9);
    }
    EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(Value, EnumerationValuesAreTheirOwnKind)
{
    using Sample::Things::EColour;
    Engine::Value blue(EColour::Blue);
    EXPECT_TRUE(blue.IsEnum());
    EXPECT_TRUE(blue.IsEnumOf<EColour>());
    EXPECT_FALSE(blue.IsInt()) << "an enumeration value is not an int";
    EXPECT_EQ(blue.AsEnum<EColour>(), EColour::Blue);
    EXPECT_EQ(blue.TypeName(), "Sample.Things.EColour");
    EXPECT_EQ(blue.ToString(), "Blue");
    EXPECT_EQ(blue, Engine::Value(EColour::Blue));
    EXPECT_FALSE(blue == Engine::Value(EColour::Red));
    try {
        (void)blue.AsInt();
        FAIL();
    } catch (const Engine::InvalidCastException& e) {
        EXPECT_STREQ(e.what(), "Specified cast is not valid: Sample.Things.EColour to System.Int32");
    }
    // 3 is Blue's number, yet an int is not accepted as the enumeration.
    EXPECT_THROW((void)Engine::Value(std::int32_t{3}).AsEnum<EColour>(), Engine::InvalidCastException);
}
