/*
 * Fills the component registry with the engine's renderers, animator, colliders and interface
 * elements, and with the loaders that turn their JSON fields into values. Plain members and
 * setter/getter pairs are read by the registry's own field codecs; colours, states, transitions
 * and layers have hand-written loaders, because they add to a component instead of assigning one
 * value. The animator's loaders report a bad entry to the load context and go on with the next, so
 * one load can show several mistakes. Registration has to come before a document that names these
 * types is prepared, since the scene loader looks them up in the same registry.
 */
#include "engine/scene_data/EngineComponents.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SolidWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene_data/FieldCodec.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"

#include <fmt/format.h>

namespace Engine {

namespace {

// R must offer the shape and size accessors used here, as well as MaterialCount, MaterialAt and
// AddMaterial.
template <class R>
void RegisterRenderer()
{
    ComponentRegistry::Instance()
        .Register<R>()
        .Property("shape", &R::SetShape, &R::Shape)
        .Property("size", &R::SetSize, &R::Size)
        .Custom("colors", "an array of colours, one per material",
                [](R& renderer, const nlohmann::json& json, SceneLoadContext& context) {
                    std::vector<Rgba> colors;
                    // The whole list is decoded before the renderer is touched, so a bad colour
                    // leaves its materials as they were. Later builds of the same plan copy the
                    // kept colours.
                    if (!DecodeOnce(colors, json, context, [&](std::vector<Rgba>& read) {
                            return FieldCodec<std::vector<Rgba>>::Load(read, json, context);
                        }))
                        return;
                    // Existing materials are recoloured in place and further ones are added. With
                    // one material and three colours, index 0 recolours it and index 1 adds a new
                    // one. Materials beyond the end of the list keep their colour.
                    for (std::size_t i = 0; i < colors.size(); ++i) {
                        if (i < renderer.MaterialCount())
                            renderer.MaterialAt(i).mainColor = colors[i];
                        else
                            renderer.AddMaterial(colors[i]);
                    }
                });
}

// A misspelt event is found as the document loads (and by `gravekeeper check`), as a scene event's operation is,
// rather than as a log line when it fires. After the whole document is built: components after the animator count.
void CheckEventReceived(const Node& node, std::string operation, SceneLoadContext& context)
{
    // The operation is held by value because the event it came from is moved into a state. The
    // node is held by reference, so the step has to run before the node can be destroyed; the
    // loader runs it inside the same build.
    context.Defer([&node, operation = std::move(operation), &context] {
        // One receiver is enough. The typeid of a reference to a polymorphic object gives its
        // dynamic type, which is what the operations are registered under.
        for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
            const Component& component = node.ComponentAt(i);
            if (FindRegisteredOperation(typeid(component), operation))
                return;
        }
        context.Error(fmt::format("animation event \"{}\" has no receiver on node \"{}\" (no component of it has "
                                  "that operation)",
                                  operation, node.Path()));
    });
}

// Returns false only when the entry is not an object with a "name" key. A bad value further in is
// reported and the state still comes back, which does no harm because any error makes the loader
// discard the built nodes.
bool LoadState(AnimationState& state, const Node& node, const nlohmann::json& json, SceneLoadContext& context)
{
    if (!json.is_object() || !json.contains("name")) {
        context.Error("expected a state {\"name\", \"length\", \"loop\", \"events\"}, found " + DescribeJson(json));
        return false;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        SceneLoadContext::Scope scope(context, it.key());
        if (it.key() == "name")
            FieldCodec<std::string>::Load(state.name, *it, context);
        else if (it.key() == "length")
            FieldCodec<float>::Load(state.length, *it, context);
        else if (it.key() == "loop")
            FieldCodec<bool>::Load(state.loop, *it, context);
        else if (it.key() == "next")
            FieldCodec<std::string>::Load(state.next, *it, context);
        else if (it.key() == "events") {
            if (!it->is_array()) {
                context.Error("expected an array of events {\"time\", \"operation\"}, found " + DescribeJson(*it));
                // Leaves only this key; the state's remaining keys are still read.
                continue;
            }
            for (std::size_t i = 0; i < it->size(); ++i) {
                SceneLoadContext::Scope item(context, i);
                const auto& entry = (*it)[i];
                AnimationEvent event;
                if (!entry.is_object() || !entry.contains("operation")) {
                    context.Error("expected an event {\"time\", \"operation\", \"argument\"}, found " +
                                  DescribeJson(entry));
                    continue;
                }
                // The time is optional, and an event without one keeps the default of
                // AnimationEvent. The inner block ends the "time" scope before the "operation"
                // scope opens, so the paths read /events/0/time and /events/0/operation and do not
                // nest.
                if (entry.contains("time")) {
                    SceneLoadContext::Scope time(context, "time");
                    FieldCodec<float>::Load(event.time, entry["time"], context);
                }
                SceneLoadContext::Scope operation(context, "operation");
                // The receiver is looked for only when the name was read, so a malformed name
                // gives one error and not two.
                if (FieldCodec<std::string>::Load(event.operation, entry["operation"], context))
                    CheckEventReceived(node, event.operation, context);
                state.events.push_back(std::move(event));
            }
        } else {
            context.Error("unknown state key (expected name, length, loop, next, events)");
        }
    }
    return true;
}

} // namespace

// The names given here are the keys a document writes under "fields", so renaming one makes
// existing documents fail with an unknown field.
void RegisterEngineComponents()
{
    auto& registry = ComponentRegistry::Instance();
    RegisterRenderer<MeshRenderer>();
    RegisterRenderer<SkinnedMeshRenderer>();

    registry.Register<Animator>()
        .Custom("states", "an array of states",
                [](Animator& animator, const nlohmann::json& json, SceneLoadContext& context) {
                    if (!json.is_array()) {
                        context.Error("expected an array of states, found " + DescribeJson(json));
                        return;
                    }
                    for (std::size_t i = 0; i < json.size(); ++i) {
                        SceneLoadContext::Scope scope(context, i);
                        AnimationState state;
                        // The animator's own node is passed on so that event operations are looked
                        // up among the components beside it.
                        if (LoadState(state, animator.GetNode(), json[i], context))
                            animator.AddState(std::move(state));
                    }
                })
        .Custom("transitions", "an array of {\"trigger\", \"state\"}",
                [](Animator& animator, const nlohmann::json& json, SceneLoadContext& context) {
                    if (!json.is_array()) {
                        context.Error("expected an array of transitions, found " + DescribeJson(json));
                        return;
                    }
                    for (std::size_t i = 0; i < json.size(); ++i) {
                        SceneLoadContext::Scope scope(context, i);
                        const auto& entry = json[i];
                        // Order matters: the keys are tested before they are indexed, because
                        // indexing a const JSON object with a missing key is undefined, and the
                        // type is tested before get, which would throw on a mismatch.
                        if (!entry.is_object() || !entry.contains("trigger") || !entry.contains("state") ||
                            !entry["trigger"].is_string() || !entry["state"].is_string()) {
                            context.Error("expected a transition {\"trigger\", \"state\"}, found " +
                                          DescribeJson(entry));
                            continue;
                        }
                        animator.AddTriggerTransition(entry["trigger"].get<std::string>(),
                                                      entry["state"].get<std::string>());
                    }
                })
        .Custom("layers", "an array of layers {\"name\", \"weight\"}",
                [](Animator& animator, const nlohmann::json& json, SceneLoadContext& context) {
                    if (!json.is_array()) {
                        context.Error("expected an array of layers, found " + DescribeJson(json));
                        return;
                    }
                    for (std::size_t i = 0; i < json.size(); ++i) {
                        SceneLoadContext::Scope scope(context, i);
                        const auto& entry = json[i];
                        // The weight may be left out and is then 0. When present it must be a
                        // number, since value() below throws if the stored type cannot be
                        // converted.
                        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
                            (entry.contains("weight") && !entry["weight"].is_number())) {
                            context.Error("expected a layer {\"name\", \"weight\"}, found " + DescribeJson(entry));
                            continue;
                        }
                        animator.AddLayer(entry["name"].get<std::string>(), entry.value("weight", 0.0f));
                    }
                });

    registry.Register<Collider>()
        .Field("shape", &Collider::shape)
        .Field("center", &Collider::center)
        .Field("radius", &Collider::radius)
        .Field("size", &Collider::size)
        .Field("height", &Collider::height)
        .Field("direction", &Collider::direction)
        .Field("isTrigger", &Collider::isTrigger);
    registry.Register<SolidCollider>().Field("center", &SolidCollider::center).Field("size", &SolidCollider::size);

    // The JSON library's default object iterates its keys in sorted order, so maxValue and
    // minValue are set before value, in whatever order the document writes them.
    registry.Register<Slider>()
        .Property("minValue", &Slider::SetMinValue, &Slider::MinValue)
        .Property("maxValue", &Slider::SetMaxValue, &Slider::MaxValue)
        .Property("value", &Slider::SetValue, &Slider::Value);
    registry.Register<Joystick>().Property("radius", &Joystick::SetRadius, &Joystick::Radius);
    // Registered with no fields, so a document can name these two types but has nothing to set on
    // them.
    registry.Register<Canvas>();
    registry.Register<LayoutGroup>();
}

} // namespace Engine
