#include "helpers/DebugHelpers.h"

#include "helpers/StringExtensionMethods.h"

namespace Helpers {

std::optional<std::string> DebugHelpers::ValueToString(const FieldDescriptor& fieldInfo, const Engine::Object& instance)
{
    switch (fieldInfo.kind) {
    case EFieldKind::Primitive: return fieldInfo.getValue(instance).ToString();
    case EFieldKind::Text: {
        Engine::Value value = fieldInfo.getValue(instance);
        if (value.IsEmpty())
            return std::nullopt;
        return value.AsString();
    }
    case EFieldKind::Class: {
        if (fieldInfo.getCount)
            if (std::optional<std::size_t> count = fieldInfo.getCount(instance))
                return std::to_string(*count);
        Engine::Value value = fieldInfo.getValue(instance);
        if (value.IsEmpty() || (value.IsObject() && !value.AsObject()))
            return "NULL";
        return std::string(StringExtensionMethods::ToBeautifulString(std::string_view(fieldInfo.declaredType)));
    }
    case EFieldKind::Other: break;
    }
    return fieldInfo.declaredType;
}

} // namespace Helpers
