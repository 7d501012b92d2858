#pragma once

#include "engine/core/TypeName.h"

#include <string>
#include <string_view>
#include <type_traits>

namespace Persistence::DataAccessObjects {

// A record's declared type. There is one descriptor per type, so identity is address comparison; the full name
// ("System.Int32", "Model.ItemCarrying.ECarryable", ...) is what the preference store keeps.
class TypeDescriptor {
public:
    template <class T>
    static const TypeDescriptor& Of()
    {
        static const TypeDescriptor descriptor{Engine::FullTypeNameOf<std::remove_cvref_t<T>>()};
        return descriptor;
    }

    const std::string& FullName() const { return fullName; }

    TypeDescriptor(const TypeDescriptor&) = delete;
    TypeDescriptor& operator=(const TypeDescriptor&) = delete;

private:
    explicit TypeDescriptor(std::string_view fullName) : fullName(fullName) {}

    std::string fullName;
};

} // namespace Persistence::DataAccessObjects
