#include "engine/scene/ComponentRegistry.h"

namespace Engine {

const OperationInfo* ComponentTypeInfo::FindOperation(std::string_view operationName) const
{
    for (const auto& operation : operations)
        if (operation.name == operationName)
            return &operation;
    return nullptr;
}

const FieldInfo* ComponentTypeInfo::FindField(std::string_view fieldName) const
{
    for (const auto& field : fields)
        if (field.name == fieldName)
            return &field;
    return nullptr;
}

ComponentRegistry& ComponentRegistry::Instance()
{
    static ComponentRegistry registry;
    return registry;
}

ComponentTypeInfo& ComponentRegistry::Entry(std::type_index type)
{
    auto found = byType.find(type);
    if (found != byType.end())
        return *found->second;
    auto info = std::make_unique<ComponentTypeInfo>();
    info->type = type;
    ComponentTypeInfo& result = *info;
    types.push_back(std::move(info));
    byType.emplace(type, &result);
    return result;
}

const ComponentTypeInfo* ComponentRegistry::Find(std::type_index type) const
{
    auto found = byType.find(type);
    return found == byType.end() ? nullptr : found->second;
}

const ComponentTypeInfo* ComponentRegistry::Find(std::string_view name) const
{
    const ComponentTypeInfo* byShortName = nullptr;
    int shortMatches = 0;
    for (const auto& info : types) {
        if (info->fullName == name)
            return info.get();
        if (ShortName(info->fullName) == name) {
            byShortName = info.get();
            ++shortMatches;
        }
    }
    return shortMatches == 1 ? byShortName : nullptr;
}

} // namespace Engine
