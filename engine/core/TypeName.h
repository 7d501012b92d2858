#pragma once

#include "engine/core/Enum.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

class Value;

// Full type names as the saved data spells them: these strings are part of the save format.
template <class T>
std::string_view FullTypeNameOf()
{
    if constexpr (std::is_same_v<T, std::int32_t>)
        return "System.Int32";
    else if constexpr (std::is_same_v<T, float>)
        return "System.Single";
    else if constexpr (std::is_same_v<T, std::string>)
        return "System.String";
    else if constexpr (std::is_same_v<T, bool>)
        return "System.Boolean";
    else if constexpr (std::is_same_v<T, Value>)
        return "System.Object";
    else if constexpr (NamedEnum<T>)
        return EnumTraits<T>::FullName;
    else
        return DottedTypeName<T>();
}

} // namespace Engine
