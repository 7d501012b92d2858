#pragma once

#include "engine/core/Enum.h"
#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

// A value of a named enumeration (Enum.h), kept with its enumeration's full name so that kind tests stay exact.
struct EnumValue {
    std::int64_t number = 0;
    std::string_view fullName;
    std::string (*name)(std::int64_t) = nullptr;

    friend bool operator==(const EnumValue& a, const EnumValue& b)
    {
        return a.number == b.number && a.fullName == b.fullName;
    }
};

// An untyped value: nothing, a bool, an int, a float, a text, a named enumeration's value, or a reference to an
// Object.
// Kind tests are exact (an int is not a float); the As* conversions throw InvalidCastException.
class Value {
public:
    Value() = default;
    Value(bool v) : data(v) {}
    Value(std::int32_t v) : data(v) {}
    Value(float v) : data(v) {}
    Value(std::string v) : data(std::move(v)) {}
    Value(const char* v) : data(std::string(v)) {}
    Value(Object* object);
    template <class T>
        requires(!std::is_base_of_v<Object, T> && std::is_polymorphic_v<T>)
    Value(T* object) : Value(const_cast<Object*>(Detail::ObjectOf(object)))
    {
    }
    template <class T>
    Value(const Ref<T>& object) : Value(object.Get())
    {
    }
    template <NamedEnum E>
    Value(E v) : data(EnumValue{static_cast<std::int64_t>(v), EnumTraits<E>::FullName, &NameOf<E>})
    {
    }

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(data); }
    bool IsBool() const { return std::holds_alternative<bool>(data); }
    bool IsInt() const { return std::holds_alternative<std::int32_t>(data); }
    bool IsFloat() const { return std::holds_alternative<float>(data); }
    bool IsString() const { return std::holds_alternative<std::string>(data); }
    bool IsObject() const { return std::holds_alternative<Ref<Object>>(data); }
    bool IsEnum() const { return std::holds_alternative<EnumValue>(data); }
    template <NamedEnum E>
    bool IsEnumOf() const
    {
        return IsEnum() && std::get<EnumValue>(data).fullName == EnumTraits<E>::FullName;
    }

    bool AsBool() const;
    std::int32_t AsInt() const;
    float AsFloat() const;
    const std::string& AsString() const;
    // Empty for an empty value or a destroyed object.
    Object* AsObject() const;

    template <NamedEnum E>
    E AsEnum() const
    {
        if (!IsEnumOf<E>())
            throw InvalidCastException(CastMessage(EnumTraits<E>::FullName));
        return static_cast<E>(std::get<EnumValue>(data).number);
    }

    // A reference of type T: empty for an empty value, the object when it is a T (implementers included).
    template <class T>
    T* AsObjectOf() const
    {
        if (IsEmpty())
            return nullptr;
        if (!IsObject())
            throw InvalidCastException(CastMessage(DottedTypeName<T>()));
        Object* object = AsObject();
        if (!object)
            return nullptr;
        T* cast = dynamic_cast<T*>(object);
        if (!cast)
            throw InvalidCastException(CastMessage(DottedTypeName<T>()));
        return cast;
    }

    // "System.Boolean", "System.Int32", ..., the enumeration's or the object's dotted type; empty text for nothing.
    std::string_view TypeName() const;
    // Readable form for logs and debug views.
    std::string ToString() const;

    friend bool operator==(const Value& a, const Value& b) { return a.data == b.data; }

private:
    std::string CastMessage(std::string_view target) const;
    template <NamedEnum E>
    static std::string NameOf(std::int64_t number)
    {
        return EnumName(static_cast<E>(number));
    }

    std::variant<std::monostate, bool, std::int32_t, float, std::string, Ref<Object>, EnumValue> data;
};

} // namespace Engine
