#pragma once

#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/core/TypeTraits.h"
#include "engine/core/Value.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace Engine {

class Component;
class SceneLoadContext;

// How debug views treat a field's declared type.
enum class EFieldKind {
    Primitive, // integers, floats, bool, char
    Text,
    Class,     // object references and collections
    Other,     // structures, enumerations
};

// A field of a component type: how debug views read it and, for a registered field, how scene data sets it.
struct FieldInfo {
    std::string name;
    EFieldKind kind = EFieldKind::Other;
    std::string declaredType; // full dotted name
    // The current value; empty for an absent reference, and unset for kinds whose value debug text never shows.
    std::function<Value(const Component&)> read;
    // The element count; unset unless the field is a collection.
    std::function<std::size_t(const Component&)> count;

    // What the scene data must hold, for messages: "a number", "a node path", ...
    std::string expected;
    std::function<void(Component&, const nlohmann::json&, SceneLoadContext&)> load;
    // What is wrong with the value the component ended with, for values the game cannot play (a range, an
    // empty list); empty when it is fine. Runs whether or not the scene data sets the field.
    std::function<std::string(const Component&)> check;

    // Name, kind, declared type, value and count of any member of a component type, registered or not; the
    // registry's Field adds how scene data sets it.
    template <class C, class F>
    static FieldInfo Of(std::string name, F C::*member)
    {
        static_assert(std::is_base_of_v<Component, C>, "described fields belong to components");
        return Describe<F>(std::move(name), [member](const Component& instance) -> const F& {
            return static_cast<const C&>(instance).*member;
        });
    }

    // The same for a value that get(instance) returns (a member, or a property's getter).
    template <class F, class Get>
    static FieldInfo Describe(std::string name, Get get);
};

namespace Detail {
template <class>
struct PointerTarget {
    using Type = void;
};
template <class T>
struct PointerTarget<Ref<T>> {
    using Type = T;
};
template <class T>
struct PointerTarget<T*> {
    using Type = T;
};
} // namespace Detail

template <class F, class Get>
FieldInfo FieldInfo::Describe(std::string name, Get get)
{
    using Target = typename Detail::PointerTarget<F>::Type;
    FieldInfo field;
    field.name = std::move(name);
    if constexpr (std::is_same_v<F, bool> || std::is_same_v<F, std::string>) {
        field.kind = std::is_same_v<F, bool> ? EFieldKind::Primitive : EFieldKind::Text;
        field.declaredType = FullTypeNameOf<F>();
        field.read = [get](const Component& instance) { return Value(get(instance)); };
    } else if constexpr (std::is_integral_v<F> || std::is_floating_point_v<F>) {
        using Held = std::conditional_t<std::is_integral_v<F>, std::int32_t, float>;
        field.kind = EFieldKind::Primitive;
        field.declaredType = FullTypeNameOf<F>();
        field.read = [get](const Component& instance) { return Value(static_cast<Held>(get(instance))); };
    } else if constexpr (Detail::IsVector<F>::value) {
        field.kind = EFieldKind::Class;
        field.declaredType = DottedTypeName<F>();
        field.count = [get](const Component& instance) { return get(instance).size(); };
    } else if constexpr (std::is_class_v<Target>) {
        field.kind = EFieldKind::Class;
        field.declaredType = DottedTypeName<Target>();
        field.read = [get](const Component& instance) { return Value(get(instance)); };
    } else {
        field.kind = EFieldKind::Other;
        field.declaredType = FullTypeNameOf<F>();
    }
    return field;
}

} // namespace Engine
