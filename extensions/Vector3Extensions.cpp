#include "extensions/Vector3Extensions.h"

#include <charconv>

namespace Extentions {

namespace {

// to_chars ignores the locale and gives the exact digits of the float, rounded at the last decimal. The
// largest float takes 39 digits before the point, so the buffer always suffices.
void AppendFixed(std::string& out, float value, int decimals)
{
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    (void)error;
    out.append(buffer, end);
}

} // namespace

std::string Vector3Extensions::ToSerializedString(Engine::Vec3 vector)
{
    static_assert(FLOAT_FORMAT[1] - '0' == FLOAT_DECIMALS);
    std::string text = "(";
    AppendFixed(text, vector.x, FLOAT_DECIMALS);
    text += ", ";
    AppendFixed(text, vector.y, FLOAT_DECIMALS);
    text += ", ";
    AppendFixed(text, vector.z, FLOAT_DECIMALS);
    text += ")";
    return text;
}

} // namespace Extentions
