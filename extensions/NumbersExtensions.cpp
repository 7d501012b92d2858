#include "extensions/NumbersExtensions.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <string_view>

namespace Extentions {

namespace {

// The three custom formats differ only in how many decimals they keep (at least minDecimals, at most
// maxDecimals) and in their suffix. Like the host's number formatting, the value is first reduced to a fixed
// number of significant digits (7 for a float, 15 for a double), and that digit string is then rounded half
// away from zero; rounding the binary value directly would turn 1.25 into 1.2 where the host writes 1.3.
std::string FormatCustom(double value, int significantDigits, int minDecimals, int maxDecimals, char suffix)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-\u221E" : "\u221E";

    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, significantDigits - 1);
    (void)error; // 64 characters always hold 15 significant digits and an exponent
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));

    bool negative = text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    std::size_t exponentAt = text.find('e');
    std::string digits;
    for (char c : text.substr(0, exponentAt))
        if (c != '.')
            digits += c;
    int exponent = std::atoi(std::string(text.substr(exponentAt + 1)).c_str());

    // digits[0] stands for 10^exponent; keep the ones down to 10^-maxDecimals.
    int integerDigits = exponent + 1;
    int keep = integerDigits + maxDecimals;
    if (keep < 0) {
        digits.clear();
        digits.push_back('0');
        integerDigits = 1;
    } else {
        bool roundUp = keep < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep), '0');
        if (roundUp) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[static_cast<std::size_t>(i)] == '9') {
                    digits[static_cast<std::size_t>(i)] = '0';
                } else {
                    ++digits[static_cast<std::size_t>(i)];
                    break;
                }
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++integerDigits;
            }
        }
    }
    // Pad so that there is at least one integer digit and maxDecimals decimals.
    if (integerDigits <= 0) {
        digits.insert(0, static_cast<std::size_t>(1 - integerDigits), '0');
        integerDigits = 1;
    }
    digits.resize(static_cast<std::size_t>(integerDigits + maxDecimals), '0');

    std::string integerPart = digits.substr(0, static_cast<std::size_t>(integerDigits));
    std::size_t firstNonZero = integerPart.find_first_not_of('0');
    integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);
    std::string decimals = digits.substr(static_cast<std::size_t>(integerDigits));
    while (static_cast<int>(decimals.size()) > minDecimals && decimals.back() == '0')
        decimals.pop_back();

    bool zero = integerPart == "0" && decimals.find_first_not_of('0') == std::string::npos;
    std::string result = negative && !zero ? "-" : "";
    result += integerPart;
    if (!decimals.empty()) {
        result += std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
        result += decimals;
    }
    if (suffix)
        result += suffix;
    return result;
}

constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 15;

} // namespace

std::string NumbersExtensions::ToNamedString(int number)
{
    if (number < 1000)
        return std::to_string(number);
    // Single precision on purpose: it puts 998999 on the k side and 999000 on the m side.
    float f = static_cast<float>(number);
    float thousands = f * _1k;
    if (thousands > _999) {
        float millions = f * _1m;
        return FormatCustom(millions, kFloatDigits, 1, 1, 'm'); // _mFormat
    }
    return FormatCustom(thousands, kFloatDigits, 0, 1, 'k'); // _kFormat
}

std::string NumbersExtensions::ToNamedString(double number)
{
    if (!(number > 999))
        return FormatCustom(number, kDoubleDigits, 0, 0, '\0'); // _pointFormat
    double thousands = number * static_cast<double>(_1k);
    if (thousands > 999)
        return FormatCustom(number * static_cast<double>(_1m), kDoubleDigits, 1, 1, 'm');
    return FormatCustom(thousands, kDoubleDigits, 0, 1, 'k');
}

std::string NumbersExtensions::ToStringSpriteWithAmount(int amount, const std::string& name, int glyphIndex)
{
    return fmt::format("<sprite=\"{0}\" index={1}>{2}", name, glyphIndex, ToNamedString(amount));
}

} // namespace Extentions
