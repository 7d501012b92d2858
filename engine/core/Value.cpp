/*
 * Reads a Value back as one exact kind, or names and prints whatever it holds. The typed readers
 * test the kind first and throw with a CastMessage, which takes the held kind from TypeName.
 */
#include "engine/core/Value.h"

#include <fmt/format.h>

namespace Engine {

Value::Value(Object* object)
{
    // A null pointer leaves the Value empty instead of storing an empty Ref, so IsEmpty is true
    // and IsObject false.
    if (object)
        data = Ref<Object>(object);
}

bool Value::AsBool() const
{
    if (!IsBool())
        throw InvalidCastException(CastMessage("System.Boolean"));
    return std::get<bool>(data);
}

std::int32_t Value::AsInt() const
{
    if (!IsInt())
        throw InvalidCastException(CastMessage("System.Int32"));
    return std::get<std::int32_t>(data);
}

float Value::AsFloat() const
{
    if (!IsFloat())
        throw InvalidCastException(CastMessage("System.Single"));
    return std::get<float>(data);
}

const std::string& Value::AsString() const
{
    if (!IsString())
        throw InvalidCastException(CastMessage("System.String"));
    return std::get<std::string>(data);
}

Object* Value::AsObject() const
{
    // Other kinds give null here too, where the other readers throw.
    if (!IsObject())
        return nullptr;
    return std::get<Ref<Object>>(data).Get();
}

std::string_view Value::TypeName() const
{
    // Case numbers follow the order of the variant's alternatives, so reordering those means
    // changing this switch and the one in ToString.
    switch (data.index()) {
    case 1: return "System.Boolean";
    case 2: return "System.Int32";
    case 3: return "System.Single";
    case 4: return "System.String";
    case 5: {
        Object* object = AsObject();
        // A destroyed object can't be asked for its type, so the general name stands in.
        return object ? object->FullTypeName() : std::string_view("System.Object");
    }
    case 6: return std::get<EnumValue>(data).fullName;
    default: return {};
    }
}

std::string Value::ToString() const
{
    switch (data.index()) {
    case 1: return std::get<bool>(data) ? "True" : "False";
    case 2: return std::to_string(std::get<std::int32_t>(data));
    case 3: return fmt::format("{}", std::get<float>(data));
    case 4: return std::get<std::string>(data);
    case 5: {
        Object* object = AsObject();
        return object ? std::string(object->FullTypeName()) : "null";
    }
    case 6: {
        const EnumValue& value = std::get<EnumValue>(data);
        return value.name(value.number);
    }
    default: return "null";
    }
}

std::string Value::CastMessage(std::string_view target) const
{
    // TypeName is empty for an empty Value, so "null" is put in; an int read as a float ends
    // "System.Int32 to System.Single".
    std::string_view source = IsEmpty() ? std::string_view("null") : TypeName();
    return fmt::format("Specified cast is not valid: {} to {}", source, target);
}

} // namespace Engine
