#include "extensions/StringExtensions.h"

#include "engine/core/Errors.h"

#include <gtest/gtest.h>

#include <limits>

using Engine::Vec3;
using Extentions::StringExtensions;

TEST(StringExtensions, ToVector3ReadsWithOrWithoutParentheses)
{
    struct Case {
        const char* text;
        Vec3 expected;
    };
    const Case cases[] = {
        {"(0.00000000, -1.25000000, 3.50000000)", {0.0f, -1.25f, 3.5f}},
        {"1,2,3", {1, 2, 3}},
        {"1,2,3,4", {1, 2, 3}},            // pieces beyond the third are ignored
        {"1,2,3,", {1, 2, 3}},             // ... even an empty one
        {"((1)), (2, 3))", {1, 2, 3}},     // every parenthesis goes, wherever it is
        {" +1.5e2 ,\t-.5, 7. ", {150.0f, -0.5f, 7.0f}},
        {"(1E-3, 2e+1, -0)", {0.001f, 20.0f, 0.0f}},
        // A decimal comma would split every number: silently wrong, which is why the writer never uses one.
        {"(1,5, 2,5, 3,5)", {1, 5, 2}},
        {"1e39, -1e39, 1e-50", {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringExtensions::ToVector3(c.text), c.expected) << c.text;
}

TEST(StringExtensions, ToVector3RejectsMissingPiecesAndNonNumbers)
{
    for (const char* text : {"", "(1, 2)", "1 2 3", "(1.5)"}) {
        try {
            StringExtensions::ToVector3(text);
            ADD_FAILURE() << "no error for \"" << text << "\"";
        } catch (const Engine::IndexOutOfRangeException& e) {
            EXPECT_STREQ(e.what(), "Index was outside the bounds of the array.");
        }
    }
    // An empty piece, two signs, a stray letter, inner space or hexadecimal is not a number.
    for (const char* text : {"1,,3", "1,+-2,3", "1,2x,3", "1,2 5,3", "a,b,c", "1,0x10,3"}) {
        try {
            StringExtensions::ToVector3(text);
            ADD_FAILURE() << "no error for \"" << text << "\"";
        } catch (const Engine::FormatException& e) {
            EXPECT_STREQ(e.what(), "Input string was not in a correct format.") << text;
        }
    }
}
