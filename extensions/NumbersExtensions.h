#pragma once

#include <string>

namespace Extentions {

// Short display texts for counters ("1.5k", "2.5m"). They follow the process's current C++ locale for the
// decimal separator and are never parsed back.
class NumbersExtensions {
public:
    static std::string ToNamedString(int number);
    static std::string ToNamedString(double number);
    // A rich-text sprite tag of the text renderer followed by the abbreviated amount.
    static std::string ToStringSpriteWithAmount(int amount, const std::string& name, int glyphIndex);

private:
    static constexpr float _1k = 0.001f;
    static constexpr float _1m = 1e-6f;
    static constexpr float _999 = 999.0f;
    static constexpr const char* _mFormat = "##0.0'm'";
    static constexpr const char* _kFormat = "##0.#'k'";
    static constexpr const char* _pointFormat = "0.";
};

} // namespace Extentions
