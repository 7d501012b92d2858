#include "extensions/StringExtensions.h"
#include "extensions/Vector3Extensions.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

using Engine::Vec3;
using Extentions::StringExtensions;
using Extentions::Vector3Extensions;

namespace {

struct SerializedCase {
    Vec3 vector;
    const char* text;
};

const SerializedCase kSerializedCases[] = {
    {{1.5f, -2.0f, 0.25f}, "(1.50000000, -2.00000000, 0.25000000)"},
    {{0.0f, 0.0f, 0.0f}, "(0.00000000, 0.00000000, 0.00000000)"},
    {{-0.125f, -1234567.0f, -3.0f}, "(-0.12500000, -1234567.00000000, -3.00000000)"},
    // The exact digits of the float, not of the decimal that was typed.
    {{0.1f, 1.1f, 100.3f}, "(0.10000000, 1.10000002, 100.30000305)"},
    // No grouping even for large values, no exponent even for tiny ones.
    {{16777216.0f, 1e-9f, 3.0e10f}, "(16777216.00000000, 0.00000000, 30000001024.00000000)"},
};

void ExpectWrites(const SerializedCase& c)
{
    EXPECT_EQ(Vector3Extensions::ToSerializedString(c.vector), c.text);
}

} // namespace

TEST(Vector3Extensions, WritesFixedEightDecimalsWithAPointAndNoGrouping)
{
    for (const auto& c : kSerializedCases)
        ExpectWrites(c);
}

TEST(Vector3Extensions, IgnoresADecimalCommaCppLocale)
{
    Testing::ScopedCommaLocale locale;
    locale.Cpp();
    for (const auto& c : kSerializedCases)
        ExpectWrites(c);
    EXPECT_EQ(StringExtensions::ToVector3("(1.50000000, -2.00000000, 0.25000000)"), Vec3(1.5f, -2.0f, 0.25f));
}

TEST(Vector3Extensions, IgnoresADecimalCommaSystemLocale)
{
    Testing::ScopedCommaLocale locale;
    if (!locale.System())
        GTEST_SKIP() << "no decimal-comma system locale is installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5"); // the C library now writes a comma
    for (const auto& c : kSerializedCases)
        ExpectWrites(c);
    EXPECT_EQ(StringExtensions::ToVector3("(1.50000000, -2.00000000, 0.25000000)"), Vec3(1.5f, -2.0f, 0.25f));
}

TEST(Vector3Extensions, RoundTripsUpToTheEighthDecimal)
{
    const Vec3 vectors[] = {
        {1.5f, -2.0f, 0.25f},
        {0.1f, -0.2f, 0.3f},
        {123.456f, -98765.43f, 0.00012345f},
        {-0.0f, 7.0f, -1e-3f},
        {1e7f, -3.3333333f, 2.7182817f},
    };
    for (Vec3 v : vectors) {
        std::string text = Vector3Extensions::ToSerializedString(v);
        Vec3 back = StringExtensions::ToVector3(text);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], v[i], 5e-9f + std::abs(v[i]) * std::numeric_limits<float>::epsilon()) << text;
        // What was read back writes the same text again: saving a restored stack does not drift.
        EXPECT_EQ(Vector3Extensions::ToSerializedString(back), text);
    }
}
