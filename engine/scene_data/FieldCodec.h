#pragma once

#include "engine/core/Enum.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/core/TypeTraits.h"
#include "engine/core/Value.h"
#include "engine/curve/AnimationCurve.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene_data/TemplateLibrary.h"
#include "engine/scene_data/SceneLoadContext.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

// How scene data writes one kind of field. Load reports its own errors and returns whether it succeeded.
// Read gives the value form for debug text (an empty Value where there is none).
template <class T, class Enable = void>
struct FieldCodec;

namespace Detail {
inline bool ExpectNumber(const nlohmann::json& json, SceneLoadContext& context)
{
    if (json.is_number())
        return true;
    context.Error("expected a number, found " + DescribeJson(json));
    return false;
}

inline bool ReadFloats(const nlohmann::json& json, SceneLoadContext& context, float* out, std::size_t count,
                       const char* what)
{
    if (!json.is_array() || json.size() != count) {
        context.Error(fmt::format("expected {} (an array of {} numbers), found {}", what, count, DescribeJson(json)));
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!json[i].is_number()) {
            context.Error(fmt::format("expected {} (an array of {} numbers), found {} at index {}", what, count,
                                      DescribeJson(json[i]), i));
            return false;
        }
        out[i] = json[i].get<float>();
    }
    return true;
}

// A whole number that an int field can hold; a larger one would wrap silently.
inline bool IsInt32(const nlohmann::json& json)
{
    if (json.is_number_unsigned())
        return json.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX);
    if (json.is_number_integer()) {
        std::int64_t value = json.get<std::int64_t>();
        return value >= INT32_MIN && value <= INT32_MAX;
    }
    return false;
}

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class T>
struct IsEvent : std::false_type {};
template <class... Args>
struct IsEvent<Event<Args...>> : std::true_type {};
} // namespace Detail

template <>
struct FieldCodec<bool> {
    static std::string Expected() { return "true or false"; }
    static bool Load(bool& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        if (!json.is_boolean()) {
            context.Error("expected true or false, found " + DescribeJson(json));
            return false;
        }
        field = json.get<bool>();
        return true;
    }
    static Value Read(const bool& field) { return Value(field); }
};

template <>
struct FieldCodec<std::int32_t> {
    static std::string Expected() { return "a whole number"; }
    static bool Load(std::int32_t& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        if (!Detail::IsInt32(json)) {
            context.Error("expected a whole number, found " + DescribeJson(json));
            return false;
        }
        field = json.get<std::int32_t>();
        return true;
    }
    static Value Read(const std::int32_t& field) { return Value(field); }
};

template <>
struct FieldCodec<float> {
    static std::string Expected() { return "a number"; }
    static bool Load(float& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        if (!Detail::ExpectNumber(json, context))
            return false;
        field = json.get<float>();
        return true;
    }
    static Value Read(const float& field) { return Value(field); }
};

template <>
struct FieldCodec<std::string> {
    static std::string Expected() { return "a text"; }
    static bool Load(std::string& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        if (!json.is_string()) {
            context.Error("expected a text, found " + DescribeJson(json));
            return false;
        }
        field = json.get<std::string>();
        return true;
    }
    static Value Read(const std::string& field) { return Value(field); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<NamedEnum<E>>> {
    static std::string Expected()
    {
        std::string names;
        for (const auto& [value, name] : EnumTraits<E>::Values)
            names += (names.empty() ? "" : ", ") + std::string(name);
        return "one of " + names;
    }
    static bool Load(E& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        if (json.is_string())
            if (auto parsed = ParseEnum<E>(json.get<std::string>())) {
                field = *parsed;
                return true;
            }
        context.Error(fmt::format("expected {} ({}), found {}", Expected(), EnumTraits<E>::FullName,
                                  DescribeJson(json)));
        return false;
    }
    static Value Read(const E& field) { return Value(EnumName(field)); }
};

template <>
struct FieldCodec<Vec2> {
    static std::string Expected() { return "a vector [x, y]"; }
    static bool Load(Vec2& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        return Detail::ReadFloats(json, context, &field.x, 2, "a vector [x, y]");
    }
    static Value Read(const Vec2&) { return {}; }
};

template <>
struct FieldCodec<Vec3> {
    static std::string Expected() { return "a vector [x, y, z]"; }
    static bool Load(Vec3& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        return Detail::ReadFloats(json, context, &field.x, 3, "a vector [x, y, z]");
    }
    static Value Read(const Vec3&) { return {}; }
};

template <>
struct FieldCodec<Rgba> {
    static std::string Expected() { return "a colour [r, g, b, a]"; }
    static bool Load(Rgba& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        float channels[4] = {0, 0, 0, 1};
        if (json.is_array() && json.size() == 3) {
            if (!Detail::ReadFloats(json, context, channels, 3, "a colour [r, g, b] or [r, g, b, a]"))
                return false;
        } else if (!Detail::ReadFloats(json, context, channels, 4, "a colour [r, g, b] or [r, g, b, a]")) {
            return false;
        }
        field = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    static Value Read(const Rgba&) { return {}; }
};

// A reference to a node, or to a component (or interface) found on the node the path names.
template <class T>
struct FieldCodec<Ref<T>> {
    static std::string Expected() { return "a node path"; }
    static bool Load(Ref<T>& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        if (json.is_null()) {
            field.Reset();
            return true;
        }
        if (!json.is_string()) {
            context.Error("expected a node path, found " + DescribeJson(json));
            return false;
        }
        std::string path = json.get<std::string>();
        context.Defer([&field, path, &context] {
            Node* node = context.FindNode(path);
            if (!node) {
                context.Error(fmt::format("no node \"{}\" in this file", Abridged(path)));
                return;
            }
            if constexpr (std::is_same_v<T, Node>) {
                field = Ref<Node>(node);
            } else {
                T* component = node->GetComponent<T>();
                if (!component) {
                    context.Error(fmt::format("node \"{}\" has no {}", path, FullTypeNameOf<T>()));
                    return;
                }
                field = Ref<T>(component);
            }
        });
        return true;
    }
    static Value Read(const Ref<T>& field) { return Value(field); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string Expected() { return "an array of " + FieldCodec<T>::Expected(); }
    static bool Load(std::vector<T>& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        if (!json.is_array()) {
            context.Error("expected " + Expected() + ", found " + DescribeJson(json));
            return false;
        }
        field.clear();
        field.resize(json.size()); // sized once: deferred references keep pointing at their elements
        bool ok = true;
        for (std::size_t i = 0; i < json.size(); ++i) {
            SceneLoadContext::Scope scope(context, i);
            ok = FieldCodec<T>::Load(field[i], json[i], context) && ok;
        }
        return ok;
    }
    static Value Read(const std::vector<T>&) { return {}; }
};

// A designer-edited curve: [[time, value], [time, value, inTangent, outTangent], ...].
template <>
struct FieldCodec<AnimationCurve> {
    static std::string Expected() { return "a curve: an array of keys [time, value(, inTangent, outTangent)]"; }
    static bool Load(AnimationCurve& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        if (!json.is_array()) {
            context.Error("expected " + Expected() + ", found " + DescribeJson(json));
            return false;
        }
        std::vector<Keyframe> keys;
        for (std::size_t i = 0; i < json.size(); ++i) {
            SceneLoadContext::Scope scope(context, i);
            float numbers[4] = {0, 0, 0, 0};
            std::size_t count = json[i].is_array() ? json[i].size() : 0;
            if (count != 2 && count != 4) {
                context.Error("expected a key [time, value] or [time, value, inTangent, outTangent], found " +
                              DescribeJson(json[i]));
                return false;
            }
            if (!Detail::ReadFloats(json[i], context, numbers, count, "a key"))
                return false;
            keys.push_back({numbers[0], numbers[1], numbers[2], numbers[3]});
        }
        field = AnimationCurve(std::move(keys));
        return true;
    }
    static Value Read(const AnimationCurve&) { return {}; }
};

// An object template named by its file under the assets folder: "templates/corpse.json".
template <>
struct FieldCodec<ObjectTemplate> {
    static std::string Expected() { return "a template file path"; }
    static bool Load(ObjectTemplate& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        if (!json.is_string()) {
            context.Error("expected a template file path, found " + DescribeJson(json));
            return false;
        }
        if (!context.Templates()) {
            context.Error("templates cannot be named here (no template library)");
            return false;
        }
        std::vector<std::string> errors;
        field = context.Templates()->Get(json.get<std::string>(), errors);
        for (const auto& error : errors)
            context.Error("in the template: " + error);
        return errors.empty();
    }
    static Value Read(const ObjectTemplate& field) { return field ? Value(field.Name()) : Value(); }
};

// Wires a scene event to registered operations: [{"node": path, "component": type, "operation": name,
// "args": [...]}]. "component": "Node" reaches the node itself ("SetActive").
void WireSceneEvent(const nlohmann::json& json, SceneLoadContext& context,
                    std::function<void(Delegate<>)> subscribe);

template <class... Args>
struct FieldCodec<Event<Args...>> {
    static std::string Expected() { return "an array of calls {\"node\", \"component\", \"operation\", \"args\"}"; }
    static bool Load(Event<Args...>& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        std::size_t before = context.Errors().size();
        WireSceneEvent(json, context, [&field](Delegate<> call) {
            field.Add(Delegate<Args...>::Lambda(call.Receiver(), [call](Args...) { call(); }));
        });
        return context.Errors().size() == before;
    }
    static Value Read(const Event<Args...>& field) { return Value(static_cast<std::int32_t>(field.Count())); }
};

template <class T>
template <class Member, class C>
ComponentRegistry::Builder<T>& ComponentRegistry::Builder<T>::Field(std::string name, Member C::*member)
{
    static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
    FieldInfo field;
    field.name = name;
    field.expected = FieldCodec<Member>::Expected();
    field.load = [member](Component& component, const nlohmann::json& json, SceneLoadContext& context) {
        FieldCodec<Member>::Load(static_cast<T&>(component).*member, json, context);
    };
    field.read = [member](const Component& component) -> Value {
        return FieldCodec<Member>::Read(static_cast<const T&>(component).*member);
    };
    for (auto& existing : info.fields)
        if (existing.name == name) {
            existing = std::move(field);
            return *this;
        }
    info.fields.push_back(std::move(field));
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
template <class V, class G, class C>
ComponentRegistry::Builder<T>& ComponentRegistry::Builder<T>::Property(std::string name, void (C::*setter)(V),
                                                                      G (C::*getter)() const)
{
    static_assert(std::is_base_of_v<C, T>, "the property belongs to another class");
    using Plain = std::remove_cvref_t<V>;
    Custom(name, FieldCodec<Plain>::Expected(),
           [setter](T& component, const nlohmann::json& json, SceneLoadContext& context) {
               Plain value{};
               if (FieldCodec<Plain>::Load(value, json, context))
                   (component.*setter)(value);
           });
    for (auto& field : info.fields)
        if (field.name == name)
            field.read = [getter](const Component& component) -> Value {
                return FieldCodec<Plain>::Read((static_cast<const T&>(component).*getter)());
            };
    return *this;
}

template <class T>
ComponentRegistry::Builder<T>& ComponentRegistry::Builder<T>::Custom(
    std::string name, std::string expected, std::function<void(T&, const nlohmann::json&, SceneLoadContext&)> load)
{
    FieldInfo field;
    field.name = name;
    field.expected = std::move(expected);
    field.load = [load = std::move(load)](Component& component, const nlohmann::json& json,
                                          SceneLoadContext& context) { load(static_cast<T&>(component), json, context); };
    for (auto& existing : info.fields)
        if (existing.name == name) {
            existing = std::move(field);
            return *this;
        }
    info.fields.push_back(std::move(field));
    return *this;
}

} // namespace Engine
