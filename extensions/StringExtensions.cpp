/*
 * Turns saved vector text back into three floats. ToVector3 drops the parentheses, cuts the rest
 * at commas and hands the first three pieces to ParseInvariantFloat, which trims and converts each
 * one. Text that cannot be read leaves as an exception, not as a default vector.
 */
#include "extensions/StringExtensions.h"

#include "engine/core/Errors.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Extentions {

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// from_chars is locale-independent, which is the point here; it only lacks the leading '+' and the surrounding
// white space that the saved format allows.
float ParseInvariantFloat(std::string_view piece)
{
    while (!piece.empty() && IsWhiteSpace(piece.front()))
        piece.remove_prefix(1);
    while (!piece.empty() && IsWhiteSpace(piece.back()))
        piece.remove_suffix(1);
    std::string_view number = piece;
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    const char* formatMessage = "Input string was not in a correct format.";
    // With its plus removed, "+-5" would pass as -5, so a minus right after a plus is refused
    // here.
    if (number.empty() || (number.front() == '-' && piece.front() == '+'))
        throw Engine::FormatException(formatMessage);

    float value = 0;
    const char* last = number.data() + number.size();
    auto [end, error] = std::from_chars(number.data(), last, value, std::chars_format::general);
    // from_chars stops quietly at the first character it cannot use, so "1.5x" is caught only by
    // comparing end with last.
    if (end != last || error == std::errc::invalid_argument)
        throw Engine::FormatException(formatMessage);
    if (error == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero, as the host's parser does.
        bool minus = number.front() == '-';
        std::size_t e = number.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0f : std::numeric_limits<float>::infinity();
        if (minus)
            value = -value;
    }
    return value;
}

} // namespace

Engine::Vec3 StringExtensions::ToVector3(std::string_view str)
{
    std::string stripped;
    stripped.reserve(str.size());
    for (char c : str)
        if (c != '(' && c != ')')
            stripped += c;

    // The pieces are views into stripped, which must stay alive and unchanged until they are
    // parsed.
    std::vector<std::string_view> pieces;
    std::string_view rest = stripped;
    for (;;) {
        std::size_t comma = rest.find(',');
        // At the last piece comma is npos and substr takes all that remains. "1,,2" yields an
        // empty middle piece, which later fails as a format error.
        pieces.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    // Pieces after the third are ignored: "1,2,3,x" reads as (1, 2, 3).
    if (pieces.size() < 3)
        throw Engine::IndexOutOfRangeException("Index was outside the bounds of the array.");
    return {ParseInvariantFloat(pieces[0]), ParseInvariantFloat(pieces[1]), ParseInvariantFloat(pieces[2])};
}

} // namespace Extentions
