#pragma once

#include "engine/core/Math.h"

#include <string>

namespace Extentions {

class Vector3Extensions {
public:
    // "(1.50000000, -2.00000000, 0.25000000)": the saved-data form of a vector. Always a decimal point, never
    // digit grouping, whatever the locale; StringExtensions::ToVector3 reads it back.
    static std::string ToSerializedString(Engine::Vec3 vector);

private:
    static constexpr int FLOAT_DECIMALS = 8; // the "F8" fixed-point format
    static constexpr const char* FLOAT_FORMAT = "F8";
};

} // namespace Extentions
