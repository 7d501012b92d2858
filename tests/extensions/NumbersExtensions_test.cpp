/*
 * Checks how numbers are shortened for display, with k for thousands and m for millions, and how a
 * sprite tag is put in front of such a text. The int and double overloads have a table each
 * because they switch to k at different points. The last test repeats the formatting under a
 * locale with a decimal comma.
 */
#include "extensions/NumbersExtensions.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Extentions::NumbersExtensions;

TEST(NumbersExtensions, IntAbbreviatesAtTheSinglePrecisionThresholds)
{
    struct Case {
        int number;
        const char* text;
    };
    // 1049 is 1.049k and drops its zero decimal to "1k", while 1050 rounds up to "1.1k"; the m
    // form keeps the decimal, as in "1.0m". Negative numbers are not shortened, and nothing
    // follows m, so the largest int is "2147.5m".
    const Case cases[] = {
        {-5000, "-5000"}, {-1, "-1"}, {0, "0"}, {999, "999"}, {1000, "1k"}, {1049, "1k"}, {1050, "1.1k"},
        {1234, "1.2k"}, {1500, "1.5k"}, {9950, "10k"}, {10000, "10k"}, {123456, "123.5k"},
        {998999, "999k"}, // the last k: 998999 * 0.001f stays below 999 in single precision
        {999000, "1.0m"}, // the first m
        {1000000, "1.0m"}, {2500000, "2.5m"}, {123456789, "123.5m"}, {std::numeric_limits<int>::max(), "2147.5m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumbersExtensions::ToNamedString(c.number), c.text) << c.number;
}

TEST(NumbersExtensions, DoubleAbbreviatesAbove999)
{
    struct Case {
        double number;
        const char* text;
    };
    const Case cases[] = {
        {-5000.4, "-5000"}, {-0.3, "0"}, {0.0, "0"}, {1.5, "2"}, {2.5, "3"}, // half away from zero
        {998.6, "999"}, {999.0, "999"},
        {999.5, "1k"}, // unlike the int overload, between 999 and 1000 is already k
        {1000.0, "1k"}, {1250.0, "1.3k"}, {1500.0, "1.5k"}, {998999.0, "999k"},
        {998999.9, "999k"}, {999000.0, "1.0m"}, {2500000.0, "2.5m"},
        {1e15, "999999997.5m"}, // the constants are single precision even in double arithmetic
        {std::nan(""), "NaN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumbersExtensions::ToNamedString(c.number), c.text) << c.number;
}

TEST(NumbersExtensions, SpriteTagNamesTheAssetAndGlyphThenTheAmount)
{
    std::string name = "coins";
    // RichText::Parse reads this form back as a sprite run named coins with index 3 and the text
    // "1.5k".
    EXPECT_EQ(NumbersExtensions::ToStringSpriteWithAmount(1500, name, 3), "<sprite=\"coins\" index=3>1.5k");
    EXPECT_EQ(NumbersExtensions::ToStringSpriteWithAmount(-7, name, 0), "<sprite=\"coins\" index=0>-7");
}

TEST(NumbersExtensions, DisplayTextsFollowTheLocalesDecimalSeparator)
{
    Testing::ScopedCommaLocale locale;
    // Has to come before the first formatting; the digits match those under a decimal point.
    locale.Cpp();
    EXPECT_EQ(NumbersExtensions::ToNamedString(1500), "1,5k");
    EXPECT_EQ(NumbersExtensions::ToNamedString(2500000), "2,5m");
    EXPECT_EQ(NumbersExtensions::ToNamedString(1234567.0), "1,2m");
    EXPECT_EQ(NumbersExtensions::ToNamedString(12345678), "12,3m"); // no digit grouping
}
