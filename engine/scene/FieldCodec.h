#pragma once

#include "engine/core/Enum.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/scene/Node.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

class AnimationCurve;
class ObjectTemplate;
class SceneLoadContext;

// How scene data writes one kind of field: what it must hold (for messages) and a loader that reports its own
// errors and returns whether it succeeded. Every loader that reads the JSON itself is defined with the loader,
// in engine/scene_data/FieldCodec.cpp; the templates below only pass the document on, so that registering a
// field needs no JSON parser.
template <class T, class Enable = void>
struct FieldCodec;

namespace Detail {
bool LoadEnum(const nlohmann::json& json, SceneLoadContext& context, std::string (*expected)(),
              std::string_view fullName, const std::function<bool(std::string_view)>& parse);
// bind(null) resets the reference; bind(node) returns whether the node has what the reference wants, and runs
// once every node of the file exists. targetType names what the node lacks when bind refuses it.
bool LoadReference(const nlohmann::json& json, SceneLoadContext& context, std::string_view (*targetType)(),
                   std::function<bool(Node*)> bind);
// resize runs once, before the first element, so that deferred references keep pointing at their elements.
bool LoadArray(const nlohmann::json& json, SceneLoadContext& context, std::string (*expected)(),
               const std::function<void(std::size_t)>& resize,
               const std::function<bool(std::size_t, const nlohmann::json&)>& loadElement);
bool LoadEvent(const nlohmann::json& json, SceneLoadContext& context, std::function<void(Delegate<>)> subscribe);
} // namespace Detail

template <>
struct FieldCodec<bool> {
    static std::string Expected() { return "true or false"; }
    static bool Load(bool& field, const nlohmann::json& json, SceneLoadContext& context);
};

template <>
struct FieldCodec<std::int32_t> {
    static std::string Expected() { return "a whole number"; }
    static bool Load(std::int32_t& field, const nlohmann::json& json, SceneLoadContext& context);
};

template <>
struct FieldCodec<float> {
    static std::string Expected() { return "a number"; }
    static bool Load(float& field, const nlohmann::json& json, SceneLoadContext& context);
};

template <>
struct FieldCodec<std::string> {
    static std::string Expected() { return "a text"; }
    static bool Load(std::string& field, const nlohmann::json& json, SceneLoadContext& context);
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
        return Detail::LoadEnum(json, context, &Expected, EnumTraits<E>::FullName, [&field](std::string_view name) {
            auto parsed = ParseEnum<E>(name);
            if (parsed)
                field = *parsed;
            return parsed.has_value();
        });
    }
};

template <>
struct FieldCodec<Vec2> {
    static std::string Expected() { return "a vector [x, y]"; }
    static bool Load(Vec2& field, const nlohmann::json& json, SceneLoadContext& context);
};

template <>
struct FieldCodec<Vec3> {
    static std::string Expected() { return "a vector [x, y, z]"; }
    static bool Load(Vec3& field, const nlohmann::json& json, SceneLoadContext& context);
};

template <>
struct FieldCodec<Rgba> {
    static std::string Expected() { return "a colour [r, g, b, a]"; }
    static bool Load(Rgba& field, const nlohmann::json& json, SceneLoadContext& context);
};

// A reference to a node, or to a component (or interface) found on the node the path names.
template <class T>
struct FieldCodec<Ref<T>> {
    static std::string Expected() { return "a node path"; }
    static bool Load(Ref<T>& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        std::string_view (*targetType)() = std::is_same_v<T, Node> ? nullptr : &FullTypeNameOf<T>;
        return Detail::LoadReference(json, context, targetType, [&field](Node* node) {
            if (!node) {
                field.Reset();
                return true;
            }
            if constexpr (std::is_same_v<T, Node>) {
                field = Ref<Node>(node);
            } else {
                T* component = node->GetComponent<T>();
                if (!component)
                    return false;
                field = Ref<T>(component);
            }
            return true;
        });
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string Expected() { return "an array of " + FieldCodec<T>::Expected(); }
    static bool Load(std::vector<T>& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        return Detail::LoadArray(
            json, context, &Expected,
            [&field](std::size_t size) {
                field.clear();
                field.resize(size);
            },
            [&field, &context](std::size_t i, const nlohmann::json& element) {
                return FieldCodec<T>::Load(field[i], element, context);
            });
    }
};

// A designer-edited curve: [[time, value], [time, value, inTangent, outTangent], ...].
template <>
struct FieldCodec<AnimationCurve> {
    static std::string Expected() { return "a curve: an array of keys [time, value(, inTangent, outTangent)]"; }
    static bool Load(AnimationCurve& field, const nlohmann::json& json, SceneLoadContext& context);
};

// An object template named by its file under the assets folder: "templates/corpse.json".
template <>
struct FieldCodec<ObjectTemplate> {
    static std::string Expected() { return "a template file path"; }
    static bool Load(ObjectTemplate& field, const nlohmann::json& json, SceneLoadContext& context);
};

// Calls to registered operations, wired when the scene is loaded.
template <class... Args>
struct FieldCodec<Event<Args...>> {
    static std::string Expected() { return "an array of calls {\"node\", \"component\", \"operation\", \"args\"}"; }
    static bool Load(Event<Args...>& field, const nlohmann::json& json, SceneLoadContext& context)
    {
        return Detail::LoadEvent(json, context, [&field](Delegate<> call) {
            field.Add(Delegate<Args...>::Lambda(call.Receiver(), [call](Args...) { call(); }));
        });
    }
};

} // namespace Engine
