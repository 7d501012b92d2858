/*
 * Stores one entry per component type and finds it by type or by name. Entry adds missing types
 * and marks the name index stale; the next lookup by name rebuilds it from each fullName, so that
 * must be filled in before then.
 */
#include "engine/scene/ComponentRegistry.h"

#include "engine/scene/OperationRef.h"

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

const OperationInfo* FindRegisteredOperation(const std::type_info& type, std::string_view name)
{
    const ComponentTypeInfo* info = ComponentRegistry::Instance().Find(type);
    // Null covers both an unregistered type and a registered one without this operation.
    return info ? info->FindOperation(name) : nullptr;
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
    // The map holds a plain pointer: types owns the entry, whose address stays the same when the
    // vector grows.
    byType.emplace(type, &result);
    byNameBuilt = false;
    return result;
}

const ComponentTypeInfo* ComponentRegistry::Find(std::type_index type) const
{
    auto found = byType.find(type);
    return found == byType.end() ? nullptr : found->second;
}

const ComponentTypeInfo* ComponentRegistry::Find(std::string_view name) const
{
    if (!byNameBuilt) {
        byName.clear();
        std::unordered_map<std::string_view, int> shortMatches;
        for (const auto& info : types)
            ++shortMatches[ShortName(info->fullName)];
        for (const auto& info : types) {
            const std::string_view shortName = ShortName(info->fullName);
            // If two full names shorten to Door, its count is 2 and Door maps to null; with a
            // single one, Door maps to that entry.
            byName[std::string(shortName)] = shortMatches[shortName] == 1 ? info.get() : nullptr;
        }
        // A full name wins over another type's short name.
        for (const auto& info : types)
            byName[info->fullName] = info.get();
        byNameBuilt = true;
    }
    auto found = byName.find(name);
    // A found value may itself be null, so an ambiguous short name answers like an unknown one.
    return found == byName.end() ? nullptr : found->second;
}

} // namespace Engine
