#pragma once

#include "engine/core/Math.h"

#include <string_view>

namespace Extentions {

class StringExtensions {
public:
    // Reads the text that Vector3Extensions::ToSerializedString writes, with or without parentheses. The
    // decimal separator is always a point, whatever the locale. Throws IndexOutOfRangeException for fewer than
    // three comma-separated pieces and FormatException for a piece that is not a number.
    static Engine::Vec3 ToVector3(std::string_view str);
};

} // namespace Extentions
