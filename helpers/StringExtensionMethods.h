#pragma once

#include "engine/core/Object.h"

#include <string_view>
#include <typeindex>

namespace Helpers {

class StringExtensionMethods {
public:
    // The class name without its namespace: "ItemStack" for Model.ItemCarrying.ItemStack. The cut is made before
    // any template arguments, whose own dotted names would otherwise leave only their last piece.
    static std::string_view ToBeautifulString(std::type_index type)
    {
        return Engine::ShortName(Engine::DottedTypeName(type));
    }

    template <class T>
    static std::string_view ToBeautifulString()
    {
        return ToBeautifulString(std::type_index(typeid(T)));
    }

    // The same cut applied to a full dotted name.
    static std::string_view ToBeautifulString(std::string_view fullName) { return Engine::ShortName(fullName); }
};

} // namespace Helpers
