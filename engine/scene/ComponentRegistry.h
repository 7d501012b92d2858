#pragma once

#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/Value.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/FieldInfo.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Engine {

class Component;
class Node;

// An operation that scene events, animation events and delayed calls may call by name.
struct OperationInfo {
    std::string name;
    std::size_t arity = 0;
    std::function<void(Component&, std::span<const Value>)> invoke;
};

struct ComponentTypeInfo {
    std::type_index type = typeid(void);
    std::string fullName;
    std::function<Component&(Node&)> add;
    // Deques: scheduled calls and wired events keep pointers to entries while more are registered.
    std::deque<OperationInfo> operations;
    std::deque<FieldInfo> fields;

    const OperationInfo* FindOperation(std::string_view name) const;
    const FieldInfo* FindField(std::string_view name) const;
};

namespace Detail {
template <class T>
T FromValue(const Value& value)
{
    using Plain = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<Plain, bool>)
        return value.AsBool();
    else if constexpr (std::is_same_v<Plain, std::int32_t>)
        return value.AsInt();
    else if constexpr (std::is_same_v<Plain, float>)
        return value.IsInt() ? static_cast<float>(value.AsInt()) : value.AsFloat();
    else if constexpr (std::is_same_v<Plain, std::string> || std::is_same_v<Plain, std::string_view>)
        return value.AsString();
    else if constexpr (std::is_enum_v<Plain>) // scene data passes enumerations as their numbers
        return static_cast<Plain>(value.AsInt());
    else if constexpr (std::is_pointer_v<Plain>)
        return value.AsObjectOf<std::remove_pointer_t<Plain>>();
    else
        static_assert(sizeof(T) == 0, "unsupported operation argument type");
}

template <class C, class... Args>
OperationInfo MakeOperation(std::string name, void (C::*method)(Args...))
{
    OperationInfo info;
    info.name = std::move(name);
    info.arity = sizeof...(Args);
    info.invoke = [method, opName = info.name](Component& component, std::span<const Value> args) {
        if (args.size() != sizeof...(Args))
            throw ArgumentException("[ComponentRegistry] Operation \"" + opName + "\" takes " +
                                    std::to_string(sizeof...(Args)) + " arguments, " +
                                    std::to_string(args.size()) + " given");
        auto& self = dynamic_cast<C&>(component);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (self.*method)(FromValue<Args>(args[I])...);
        }(std::index_sequence_for<Args...>{});
    };
    return info;
}
} // namespace Detail

// Per component type: its dotted name, how to add it to a node, and its operations callable by name.
// Registration is explicit (RegisterGameComponents and the like), never by static initialisers.
class ComponentRegistry {
public:
    template <class T>
    class Builder {
    public:
        explicit Builder(ComponentTypeInfo& info) : info(info) {}

        template <class Method>
        Builder& Operation(std::string name, Method method)
        {
            ++operationsRevision;
            for (auto& existing : info.operations)
                if (existing.name == name) {
                    existing = Detail::MakeOperation(std::move(name), method);
                    return *this;
                }
            info.operations.push_back(Detail::MakeOperation(std::move(name), method));
            return *this;
        }

        // A designer-set field loaded from scene data.
        template <class Member, class C>
        Builder& Field(std::string name, Member C::*member);
        // A field written through the component's own setter (and read through its getter).
        template <class V, class G, class C>
        Builder& Property(std::string name, void (C::*setter)(V), G (C::*getter)() const);
        // A check of a registered field's value once the component's fields are set; the message says what is
        // expected ("expected at least one slot").
        Builder& Check(std::string_view name, std::function<std::string(const T&)> check);
        // A field with a loader of its own, for data that is not one value (animation states, materials).
        Builder& Custom(std::string name, std::string expected,
                        std::function<void(T&, const nlohmann::json&, SceneLoadContext&)> load);

        ComponentTypeInfo& Info() { return info; }

    private:
        // Registering a field name again replaces the earlier field.
        void Put(FieldInfo field);

        ComponentTypeInfo& info;
    };

    static ComponentRegistry& Instance();

    // Registering a type again returns the same entry.
    template <class T>
    Builder<T> Register();

    const ComponentTypeInfo* Find(std::type_index type) const;
    // By full dotted name, or by short name when that is unique.
    const ComponentTypeInfo* Find(std::string_view name) const;
    const std::vector<std::unique_ptr<ComponentTypeInfo>>& Types() const { return types; }
    // Changes whenever an operation is registered: what was resolved before is then looked for again.
    static std::uint32_t OperationsRevision() { return operationsRevision; }

private:
    static inline std::uint32_t operationsRevision = 0;

    ComponentTypeInfo& Entry(std::type_index type);

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    std::vector<std::unique_ptr<ComponentTypeInfo>> types;
    std::unordered_map<std::type_index, ComponentTypeInfo*> byType;
    // Every full name and every unique short name, built at the first lookup after a type is added: loading
    // a scene looks a type up for each of its components. An ambiguous short name maps to none.
    mutable std::unordered_map<std::string, const ComponentTypeInfo*, NameHash, std::equal_to<>> byName;
    mutable bool byNameBuilt = false;
};

} // namespace Engine

#include "engine/scene/Node.h"

namespace Engine {

template <class T>
ComponentRegistry::Builder<T> ComponentRegistry::Register()
{
    ComponentTypeInfo& info = Entry(typeid(T));
    if (!info.add) {
        info.fullName = std::string(DottedTypeName<T>());
        info.add = [](Node& node) -> Component& { return node.AddComponent<T>(); };
    }
    return Builder<T>(info);
}

template <class T>
void ComponentRegistry::Builder<T>::Put(FieldInfo field)
{
    for (auto& existing : info.fields)
        if (existing.name == field.name) {
            existing = std::move(field);
            return;
        }
    info.fields.push_back(std::move(field));
}

template <class T>
template <class Member, class C>
ComponentRegistry::Builder<T>& ComponentRegistry::Builder<T>::Field(std::string name, Member C::*member)
{
    static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
    FieldInfo field = FieldInfo::Of(std::move(name), member);
    field.expected = FieldCodec<Member>::Expected();
    field.load = [member](Component& component, const nlohmann::json& json, SceneLoadContext& context) {
        FieldCodec<Member>::Load(static_cast<T&>(component).*member, json, context);
    };
    Put(std::move(field));
    return *this;
}

template <class T>
template <class V, class G, class C>
ComponentRegistry::Builder<T>& ComponentRegistry::Builder<T>::Property(std::string name, void (C::*setter)(V),
                                                                      G (C::*getter)() const)
{
    static_assert(std::is_base_of_v<C, T>, "the property belongs to another class");
    using Plain = std::remove_cvref_t<V>;
    FieldInfo field = FieldInfo::Describe<std::remove_cvref_t<G>>(
        std::move(name),
        [getter](const Component& component) -> G { return (static_cast<const T&>(component).*getter)(); });
    field.expected = FieldCodec<Plain>::Expected();
    field.load = [setter](Component& component, const nlohmann::json& json, SceneLoadContext& context) {
        Plain value{};
        if (FieldCodec<Plain>::Load(value, json, context))
            (static_cast<T&>(component).*setter)(value);
    };
    Put(std::move(field));
    return *this;
}

template <class T>
ComponentRegistry::Builder<T>& ComponentRegistry::Builder<T>::Check(std::string_view name,
                                                                   std::function<std::string(const T&)> check)
{
    for (auto& existing : info.fields)
        if (existing.name == name) {
            existing.check = [check = std::move(check)](const Component& component) {
                return check(static_cast<const T&>(component));
            };
            return *this;
        }
    throw ArgumentException("[ComponentRegistry] No field \"" + std::string(name) + "\" to check on " + info.fullName);
}

template <class T>
ComponentRegistry::Builder<T>& ComponentRegistry::Builder<T>::Custom(
    std::string name, std::string expected, std::function<void(T&, const nlohmann::json&, SceneLoadContext&)> load)
{
    FieldInfo field;
    field.name = std::move(name);
    field.expected = std::move(expected);
    field.load = [load = std::move(load)](Component& component, const nlohmann::json& json,
                                          SceneLoadContext& context) { load(static_cast<T&>(component), json, context); };
    Put(std::move(field));
    return *this;
}

} // namespace Engine
