/*
 * Turns a field's value into debug text, choosing the form by the field's kind.
 */
#include "helpers/DebugHelpers.h"

#include "helpers/StringExtensionMethods.h"

namespace Helpers {

std::optional<std::string> DebugHelpers::ValueToString(const Engine::FieldInfo& fieldInfo,
                                                       const Engine::Component& instance)
{
    using Engine::EFieldKind;
    // A field without a reader yields an empty Value instead of calling an empty function.
    const auto read = [&] { return fieldInfo.read ? fieldInfo.read(instance) : Engine::Value(); };
    switch (fieldInfo.kind) {
    case EFieldKind::Primitive: return read().ToString();
    case EFieldKind::Text: {
        Engine::Value value = read();
        if (value.IsEmpty())
            return std::nullopt;
        return value.AsString();
    }
    case EFieldKind::Class: {
        // Collections are told apart by having a count, and are answered before any value is read.
        if (fieldInfo.count)
            return std::to_string(fieldInfo.count(instance));
        Engine::Value value = read();
        // An absent reference may arrive as an empty Value or as an object Value holding null.
        if (value.IsEmpty() || (value.IsObject() && !value.AsObject()))
            return "NULL";
        return std::string(StringExtensionMethods::ToBeautifulString(std::string_view(fieldInfo.declaredType)));
    }
    case EFieldKind::Other: break;
    }
    return fieldInfo.declaredType;
}

} // namespace Helpers
