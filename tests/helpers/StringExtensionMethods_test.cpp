#include "helpers/StringExtensionMethods.h"

#include <gtest/gtest.h>

// Names of their own: a test type must never share a name with a game type.
namespace Sample::Nested::Deeper {
struct Transition {};
template <class T>
struct Holder {};
} // namespace Sample::Nested::Deeper

struct UnscopedHelperSample {};

using Helpers::StringExtensionMethods;

TEST(StringExtensionMethods, ToBeautifulStringKeepsTheLastDottedPiece)
{
    namespace SM = Sample::Nested::Deeper;
    EXPECT_EQ(StringExtensionMethods::ToBeautifulString<SM::Transition>(), "Transition");
    EXPECT_EQ(StringExtensionMethods::ToBeautifulString<UnscopedHelperSample>(), "UnscopedHelperSample");
    EXPECT_EQ(StringExtensionMethods::ToBeautifulString("Model.ItemCarrying.ItemStack"), "ItemStack");
    EXPECT_EQ(StringExtensionMethods::ToBeautifulString("ItemStack"), "ItemStack");
    // Template arguments' own dots do not cut the name.
    EXPECT_EQ(StringExtensionMethods::ToBeautifulString<SM::Holder<SM::Transition>>(),
              "Holder<Sample.Nested.Deeper.Transition>");
}
