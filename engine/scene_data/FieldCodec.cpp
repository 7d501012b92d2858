/*
 * Converts JSON values into typed fields and, on a mismatch, reports to the load context what was
 * expected and what was found. Types are checked before the JSON library converts, because its
 * conversions throw or silently change the value. Node references cannot be bound while reading,
 * as the target may not be built yet, so they are queued in the context and resolved when it runs
 * its deferred steps. A loader's true therefore means the JSON was well formed, not that a
 * reference or event has found its target.
 */
#include "engine/scene_data/FieldCodec.h"

#include "engine/core/Log.h"
#include "engine/curve/AnimationCurve.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene_data/TemplateLibrary.h"

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The loaders declared in engine/scene/FieldCodec.h.

namespace Engine {

namespace {
bool ExpectNumber(const nlohmann::json& json, SceneLoadContext& context)
{
    if (json.is_number())
        return true;
    context.Error("expected a number, found " + DescribeJson(json));
    return false;
}

// Writes count consecutive floats starting at out, one at a time, so a failure can leave the first
// ones changed: [1, "a", 3] stores 1 and then returns false.
bool ReadFloats(const nlohmann::json& json, SceneLoadContext& context, float* out, std::size_t count, const char* what)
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
} // namespace

// The unsigned case must come first, because the library's integer test also holds for unsigned
// values. Read as a signed 64-bit number, 18446744073709551615 would become -1 and pass the range
// test. 2147483647 is accepted, 2147483648 is not, and 1.0 is refused because it is stored as a
// float.
bool Detail::IsInt32(const nlohmann::json& json)
{
    if (json.is_number_unsigned())
        return json.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX);
    if (json.is_number_integer()) {
        std::int64_t value = json.get<std::int64_t>();
        return value >= INT32_MIN && value <= INT32_MAX;
    }
    return false;
}

bool FieldCodec<bool>::Load(bool& field, const nlohmann::json& json, SceneLoadContext& context)
{
    if (!json.is_boolean()) {
        context.Error("expected true or false, found " + DescribeJson(json));
        return false;
    }
    field = json.get<bool>();
    return true;
}

bool FieldCodec<std::int32_t>::Load(std::int32_t& field, const nlohmann::json& json, SceneLoadContext& context)
{
    if (!Detail::IsInt32(json)) {
        context.Error("expected a whole number, found " + DescribeJson(json));
        return false;
    }
    field = json.get<std::int32_t>();
    return true;
}

bool FieldCodec<float>::Load(float& field, const nlohmann::json& json, SceneLoadContext& context)
{
    // Whole numbers count as numbers too, so a document may write 3 for 3.0.
    if (!ExpectNumber(json, context))
        return false;
    field = json.get<float>();
    return true;
}

bool FieldCodec<std::string>::Load(std::string& field, const nlohmann::json& json, SceneLoadContext& context)
{
    if (!json.is_string()) {
        context.Error("expected a text, found " + DescribeJson(json));
        return false;
    }
    field = json.get<std::string>();
    return true;
}

// The parser receives only the text, so storing the parsed value is its own task. The expected
// names are asked for through a function and built only when there is an error to word.
bool Detail::LoadEnum(const nlohmann::json& json, SceneLoadContext& context, std::string (*expected)(),
                      std::string_view fullName, const std::function<bool(std::string_view)>& parse)
{
    if (json.is_string() && parse(json.get_ref<const std::string&>()))
        return true;
    context.Error(fmt::format("expected {} ({}), found {}", expected(), fullName, DescribeJson(json)));
    return false;
}

bool FieldCodec<Vec2>::Load(Vec2& field, const nlohmann::json& json, SceneLoadContext& context)
{
    // Relies on the vector's components lying next to each other in memory, starting at x.
    return ReadFloats(json, context, &field.x, 2, "a vector [x, y]");
}

bool FieldCodec<Vec3>::Load(Vec3& field, const nlohmann::json& json, SceneLoadContext& context)
{
    return ReadFloats(json, context, &field.x, 3, "a vector [x, y, z]");
}

bool FieldCodec<Rgba>::Load(Rgba& field, const nlohmann::json& json, SceneLoadContext& context)
{
    // Alpha starts at 1, so [1, 0, 0] becomes an opaque red. The channels are gathered here first,
    // and the field changes only when all of them were read.
    float channels[4] = {0, 0, 0, 1};
    if (json.is_array() && json.size() == 3) {
        if (!ReadFloats(json, context, channels, 3, "a colour [r, g, b] or [r, g, b, a]"))
            return false;
    } else if (!ReadFloats(json, context, channels, 4, "a colour [r, g, b] or [r, g, b, a]")) {
        return false;
    }
    field = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// Null binds at once, since it needs no node. A path is only checked for being text here; a
// missing node or component is reported later, by the deferred step.
bool Detail::LoadReference(const nlohmann::json& json, SceneLoadContext& context, std::string_view (*targetType)(),
                           std::function<bool(Node*)> bind)
{
    if (json.is_null())
        return bind(nullptr);
    if (!json.is_string()) {
        context.Error("expected a node path, found " + DescribeJson(json));
        return false;
    }
    std::string path = json.get<std::string>();
    // The step runs after this function has returned, so it owns its copies of the binder and the
    // path. Whatever the binder writes to must stay at the same address until then.
    context.Defer([bind = std::move(bind), path, targetType, &context] {
        Node* node = context.FindNode(path);
        if (!node) {
            context.Error(fmt::format("no node \"{}\" in this file", Abridged(path)));
            return;
        }
        if (!bind(node))
            context.Error(fmt::format("node \"{}\" has no {}", path, targetType()));
    });
    return true;
}

bool Detail::LoadArray(const nlohmann::json& json, SceneLoadContext& context, std::string (*expected)(),
                       const std::function<void(std::size_t)>& resize,
                       const std::function<bool(std::size_t, const nlohmann::json&)>& loadElement)
{
    if (!json.is_array()) {
        context.Error("expected " + expected() + ", found " + DescribeJson(json));
        return false;
    }
    // The array gets its final size before the first element loads. Growing it during the loop
    // could move elements that a deferred reference is going to write to.
    resize(json.size());
    bool ok = true;
    for (std::size_t i = 0; i < json.size(); ++i) {
        SceneLoadContext::Scope scope(context, i);
        // The element is loaded before ok is consulted. With the operands swapped, the first
        // failure would skip the rest and hide their errors.
        ok = loadElement(i, json[i]) && ok;
    }
    return ok;
}

bool FieldCodec<AnimationCurve>::Load(AnimationCurve& field, const nlohmann::json& json, SceneLoadContext& context)
{
    // The curve is assigned only after the last key was read, so a bad key leaves the field
    // unchanged.
    return DecodeOnce(field, json, context, [&](AnimationCurve& curve) {
        if (!json.is_array()) {
            context.Error("expected " + Expected() + ", found " + DescribeJson(json));
            return false;
        }
        std::vector<Keyframe> keys;
        for (std::size_t i = 0; i < json.size(); ++i) {
            SceneLoadContext::Scope scope(context, i);
            float numbers[4] = {0, 0, 0, 0};
            // Anything that is not an array counts as length 0 and is refused by the same test. A
            // key such as [0, 1] leaves both tangents at 0.
            std::size_t count = json[i].is_array() ? json[i].size() : 0;
            if (count != 2 && count != 4) {
                context.Error("expected a key [time, value] or [time, value, inTangent, outTangent], found " +
                              DescribeJson(json[i]));
                return false;
            }
            if (!ReadFloats(json[i], context, numbers, count, "a key"))
                return false;
            keys.push_back({numbers[0], numbers[1], numbers[2], numbers[3]});
        }
        curve = AnimationCurve(std::move(keys));
        return true;
    });
}

bool FieldCodec<ObjectTemplate>::Load(ObjectTemplate& field, const nlohmann::json& json, SceneLoadContext& context)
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
    // The field is assigned whatever the outcome. The template's own errors are repeated at the
    // path of this field, so the message shows where the template was named.
    field = context.Templates()->Get(json.get<std::string>(), errors);
    for (const auto& error : errors)
        context.Error("in the template: " + error);
    return errors.empty();
}

bool Detail::LoadEvent(const nlohmann::json& json, SceneLoadContext& context, std::function<void(Delegate<>)> subscribe)
{
    // WireSceneEvent returns nothing, so success is judged by the number of errors. Only malformed
    // calls show up here; a missing node or operation is found in a deferred step, after this has
    // returned.
    std::size_t before = context.Errors().size();
    WireSceneEvent(json, context, std::move(subscribe));
    return context.Errors().size() == before;
}

} // namespace Engine
