/*
 * Runs one set of indexes through IsWithinRange on a vector of Engine::Value, a typed vector and
 * an empty array, to show that the bounds depend on the count alone.
 */
#include "helpers/IListExtensionMethods.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

using Helpers::IListExtensionMethods;

TEST(IListExtensionMethods, IsWithinRangeOnlyFromZeroToBelowTheCount)
{
    const std::vector<Engine::Value> untyped{Engine::Value(1), Engine::Value("two")};
    const std::vector<int> typed{1, 2};
    // With no elements there is no valid index, so even 0 must fail.
    const std::array<float, 0> empty{};
    struct Case {
        int index;
        bool expected;
    };
    for (auto [index, expected] : {Case{INT_MIN, false}, Case{-1, false}, Case{0, true}, Case{1, true},
                                   Case{2, false}, Case{INT_MAX, false}}) {
        EXPECT_EQ(IListExtensionMethods::IsWithinRange(untyped, index), expected) << index;
        EXPECT_EQ(IListExtensionMethods::IsWithinRange(typed, index), expected) << index;
        EXPECT_FALSE(IListExtensionMethods::IsWithinRange(empty, index)) << index;
    }
}
