#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Engine {

// Names of an enumeration's values, declared once next to the enumeration:
//   template <> struct EnumTraits<ECarryable> {
//       static constexpr std::string_view FullName = "Model.ItemCarrying.ECarryable";
//       static constexpr std::array<std::pair<ECarryable, std::string_view>, 1> Values{{{ECarryable::Corpse, "Corpse"}}};
//   };
template <class E>
struct EnumTraits;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumTraits<E>::FullName;
    EnumTraits<E>::Values;
};

// The value's name; a value without one is written as its number, as C# does.
template <NamedEnum E>
std::string EnumName(E value)
{
    for (const auto& [candidate, name] : EnumTraits<E>::Values)
        if (candidate == value)
            return std::string(name);
    return std::to_string(static_cast<std::underlying_type_t<E>>(value));
}

template <NamedEnum E>
std::optional<E> ParseEnum(std::string_view text)
{
    for (const auto& [candidate, name] : EnumTraits<E>::Values)
        if (name == text)
            return candidate;
    return std::nullopt;
}

} // namespace Engine
