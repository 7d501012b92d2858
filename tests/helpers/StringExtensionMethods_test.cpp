#include "helpers/StringExtensionMethods.h"

#include <gtest/gtest.h>

namespace Model::Abstract::State_Machine {
struct BasicTransitionEvent {};
template <class T>
struct Holder {};
} // namespace Model::Abstract::State_Machine

struct Unscoped {};

using Helpers::StringExtensionMethods;

TEST(StringExtensionMethods, ToBeautifulStringKeepsTheLastDottedPiece)
{
    namespace SM = Model::Abstract::State_Machine;
    EXPECT_EQ(StringExtensionMethods::ToBeautifulString<SM::BasicTransitionEvent>(), "BasicTransitionEvent");
    EXPECT_EQ(StringExtensionMethods::ToBeautifulString<Unscoped>(), "Unscoped");
    EXPECT_EQ(StringExtensionMethods::ToBeautifulString("Model.ItemCarrying.ItemStack"), "ItemStack");
    EXPECT_EQ(StringExtensionMethods::ToBeautifulString("ItemStack"), "ItemStack");
    // Template arguments' own dots do not cut the name.
    EXPECT_EQ(StringExtensionMethods::ToBeautifulString<SM::Holder<SM::BasicTransitionEvent>>(),
              "Holder<Model.Abstract.State_Machine.BasicTransitionEvent>");
}
