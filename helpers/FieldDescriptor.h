#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/core/TypeTraits.h"
#include "engine/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Helpers {

// How a field's declared type is treated by debug output.
enum class EFieldKind {
    Primitive, // integers, floats, bool, char
    Text,
    Class,     // object references and collections
    Other,     // structures, enumerations
};

// Describes one field of a component: its name, its declared type and how to read it from an instance.
struct FieldDescriptor {
    std::string name;
    EFieldKind kind = EFieldKind::Other;
    std::string declaredType; // full dotted name
    // The current value; empty for an absent reference (and for fields a Value cannot hold).
    std::function<Engine::Value(const Engine::Object& instance)> getValue;
    // The element count, for collection fields only.
    std::function<std::optional<std::size_t>(const Engine::Object& instance)> getCount;

    // FieldDescriptor::Of<&ItemStack::stackTop>("stackTop"); the instance must be a C.
    template <auto Member>
    static FieldDescriptor Of(std::string name);
};

namespace Detail {
template <class>
struct MemberTraits;
template <class C, class F>
struct MemberTraits<F C::*> {
    using Class = C;
    using Field = F;
};

template <class>
struct RefTarget {
    using Type = void;
};
template <class T>
struct RefTarget<Engine::Ref<T>> {
    using Type = T;
};
template <class T>
struct RefTarget<T*> {
    using Type = T;
};
} // namespace Detail

template <auto Member>
FieldDescriptor FieldDescriptor::Of(std::string name)
{
    using C = typename Detail::MemberTraits<decltype(Member)>::Class;
    using F = typename Detail::MemberTraits<decltype(Member)>::Field;
    using Target = typename Detail::RefTarget<F>::Type;
    auto field = [](const Engine::Object& instance) -> const F& {
        return dynamic_cast<const C&>(instance).*Member;
    };

    FieldDescriptor d;
    d.name = std::move(name);
    if constexpr (std::is_same_v<F, bool>) {
        d.kind = EFieldKind::Primitive;
        d.declaredType = Engine::FullTypeNameOf<F>();
        d.getValue = [field](const Engine::Object& o) { return Engine::Value(field(o)); };
    } else if constexpr (std::is_integral_v<F>) {
        d.kind = EFieldKind::Primitive;
        d.declaredType = Engine::FullTypeNameOf<F>();
        d.getValue = [field](const Engine::Object& o) { return Engine::Value(static_cast<std::int32_t>(field(o))); };
    } else if constexpr (std::is_floating_point_v<F>) {
        d.kind = EFieldKind::Primitive;
        d.declaredType = Engine::FullTypeNameOf<F>();
        d.getValue = [field](const Engine::Object& o) { return Engine::Value(static_cast<float>(field(o))); };
    } else if constexpr (std::is_same_v<F, std::string>) {
        d.kind = EFieldKind::Text;
        d.declaredType = Engine::FullTypeNameOf<F>();
        d.getValue = [field](const Engine::Object& o) { return Engine::Value(field(o)); };
    } else if constexpr (Engine::Detail::IsVector<F>::value) {
        d.kind = EFieldKind::Class;
        d.declaredType = Engine::DottedTypeName<F>();
        d.getValue = [](const Engine::Object&) { return Engine::Value(); };
        d.getCount = [field](const Engine::Object& o) { return std::optional<std::size_t>(field(o).size()); };
    } else if constexpr (!std::is_void_v<Target> && std::is_class_v<Target>) {
        d.kind = EFieldKind::Class;
        d.declaredType = Engine::DottedTypeName<Target>();
        d.getValue = [field](const Engine::Object& o) { return Engine::Value(field(o)); };
    } else {
        d.kind = EFieldKind::Other;
        d.declaredType = Engine::FullTypeNameOf<F>();
        d.getValue = [](const Engine::Object&) { return Engine::Value(); };
    }
    return d;
}

} // namespace Helpers
