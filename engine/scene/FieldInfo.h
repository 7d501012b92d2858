#pragma once

#include "engine/core/Value.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

namespace Engine {

class Component;
class SceneLoadContext;

// A designer-set field of a component type: how scene data sets it, and how debug views read it.
struct FieldInfo {
    std::string name;
    // What the scene data must hold, for messages: "a number", "a node path", ...
    std::string expected;
    std::function<void(Component&, const nlohmann::json&, SceneLoadContext&)> load;
    // Empty when the field has no simple value form.
    std::function<Value(const Component&)> read;
    // What is wrong with the value the component ended with, for values the game cannot play (a range, an
    // empty list); empty when it is fine. Runs whether or not the scene data sets the field.
    std::function<std::string(const Component&)> check;
};

} // namespace Engine
