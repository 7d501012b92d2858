/*
 * Defines the axis choice and the texts the engine's enum traits give for it.
 */
#pragma once

#include "engine/core/Enum.h"

#include <array>
#include <string_view>
#include <utility>

namespace View {

// A node's local axes.
enum class EAxis { X = 0, Y = 1, Z = 2 };

} // namespace View

template <>
struct Engine::EnumTraits<View::EAxis> {
    static constexpr std::string_view FullName = "View.EAxis";
    // A new axis needs its own pair here and a larger array size.
    static constexpr std::array<std::pair<View::EAxis, std::string_view>, 3> Values{
        {{View::EAxis::X, "X"}, {View::EAxis::Y, "Y"}, {View::EAxis::Z, "Z"}}};
};
