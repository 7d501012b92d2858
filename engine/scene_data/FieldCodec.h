#pragma once

#include "engine/core/Event.h"
#include "engine/curve/AnimationCurve.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene_data/SceneLoadContext.h"
#include "engine/scene_data/TemplateLibrary.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace Engine {

// The loader's side of the field codecs (engine/scene/FieldCodec.h), for code that reads JSON itself: custom
// field loaders and the loader, with every type the codecs write complete.

// Wires a scene event to registered operations: [{"node": path, "component": type, "operation": name,
// "args": [...]}]. "component": "Node" reaches the node itself ("SetActive").
void WireSceneEvent(const nlohmann::json& json, SceneLoadContext& context,
                    std::function<void(Delegate<>)> subscribe);

namespace Detail {
// A whole number that an int field can hold; a larger one would wrap silently.
bool IsInt32(const nlohmann::json& json);
} // namespace Detail

} // namespace Engine
