/*
 * Loads scene and template documents in two passes. Prepare checks the document's shape and turns
 * it into a plan of nodes, components and fields; Build creates the nodes from that plan, loads
 * the fields, and then runs the deferred steps that bind references, wire events and check values.
 * Errors are collected in the context through both passes, and if there are some the created nodes
 * are destroyed again, so a caller gets either the whole document or nothing but messages. A plan
 * points into its JSON document, which must outlive it, and it can be built many times.
 */
#include "engine/scene_data/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene_data/FieldCodec.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

namespace Engine {

namespace {

const std::set<std::string> kNodeKeys{"name", "position", "rotation", "scale", "active", "layer", "components",
                                      "children"};
const std::set<std::string> kComponentKeys{"type", "fields"};

// False means either that the key is absent or that its value was wrong; in the second case the
// codec has already reported it. Callers that treat the two differently have to look for the key
// themselves.
template <class T>
bool LoadValue(T& out, const nlohmann::json& entry, const char* key, SceneLoadContext& context)
{
    auto found = entry.find(key);
    if (found == entry.end())
        return false;
    SceneLoadContext::Scope scope(context, key);
    return FieldCodec<T>::Load(out, *found, context);
}

std::string KnownNames(const ComponentTypeInfo& info)
{
    std::string names;
    for (const auto& field : info.fields)
        names += (names.empty() ? "" : ", ") + field.name;
    return names.empty() ? "none" : names;
}

// "line L, column C" of the first occurrence of the text the message quotes ('1e400'), else "somewhere".
std::string WhereIsQuoted(const std::string& text, std::string_view message)
{
    const std::size_t open = message.find('\'');
    const std::size_t close = open == std::string_view::npos ? open : message.find('\'', open + 1);
    // An empty pair of quotes is refused because an empty text would be found at position 0 and
    // give a false place.
    if (close == std::string_view::npos || close == open + 1)
        return "somewhere";
    const std::size_t at = text.find(message.substr(open + 1, close - open - 1));
    if (at == std::string::npos)
        return "somewhere";
    const std::size_t lineStart = text.rfind('\n', at);
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    const std::size_t column = at - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
    return fmt::format("line {}, column {}", line, column);
}

} // namespace

// The tests go from cheap to costly: kind of file, size, then content. A missing path passes the
// first ones, as it neither exists nor has a size, and is reported when the stream fails to open.
Result<nlohmann::json> SceneLoader::ReadJson(const std::filesystem::path& path)
{
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    if (std::filesystem::is_directory(status)) {
        return Failure{fmt::format("{}: is a folder, not a file (name a JSON file in it)", path.string())};
    }
    // A device or a pipe has no size to refuse and may never end.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return Failure{fmt::format("{}: is not a regular file (name a JSON file)", path.string())};
    }
    const std::uintmax_t size = std::filesystem::file_size(path, failure);
    // The error code is looked at first, since file_size returns the largest possible number when
    // it fails.
    if (!failure && size > kMaxFileBytes) {
        // The size is rounded up so that a file just over the limit does not seem to equal it:
        // 1048577 bytes are shown as 2 MB.
        return Failure{fmt::format("{}: the file has {} MB, more than the {} MB a scene, template or settings file "
                                   "may have (is it the right file?)",
                                   path.string(), (size + (1 << 20) - 1) >> 20, kMaxFileBytes >> 20)};
    }
    std::ifstream stream(path, std::ios::binary);
    std::string text;
    if (stream) {
        text.reserve(failure ? 0 : static_cast<std::size_t>(size));
        text.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    // A failed open sets the fail bit without end of file, which tells it apart from a stream that
    // was read to its end.
    if (!stream && !stream.eof()) {
        return Failure{fmt::format("{}: cannot open the file", path.string())};
    }
    return ParseJson(text, path.string());
}

Result<nlohmann::json> SceneLoader::ParseJson(const std::string& text, const std::string& file)
{
    // The specific exceptions are caught before their common base, which would otherwise take them
    // all and lose the better messages.
    try {
        // The last argument lets documents contain comments; the one before it makes errors arrive
        // as exceptions.
        return nlohmann::json::parse(text, nullptr, true, true);
    } catch (const nlohmann::json::parse_error& e) {
        return Failure{fmt::format("{}: malformed JSON: {}", file, e.what())};
    } catch (const nlohmann::json::out_of_range& e) {
        // A number beyond a double (1e400): the library names the number but not where it is.
        return Failure{fmt::format("{}: {}: a number too large for the game: {}", file, WhereIsQuoted(text, e.what()),
                                   e.what())};
    } catch (const nlohmann::json::exception& e) {
        return Failure{fmt::format("{}: unreadable JSON: {}", file, e.what())};
    }
}

LoadResult SceneLoader::LoadFile(Scene& scene, const std::filesystem::path& path, Node* parent)
{
    Result<nlohmann::json> read = ReadJson(path);
    if (!read)
        return {{}, {read.error}};
    // The document lives in this function until Load returns, which is long enough because the
    // plan made from it is dropped inside Load.
    return Load(scene, read.value, path.string(), parent);
}

// Field values stay in the document and are read at each build, but for those the plan keeps decoded once
// (`DecodedValues`): scene events, curves, colours.
struct SceneLoader::ComponentPlan {
    // The type information comes from the component registry and the value points into the
    // document. The path is stored because a build walks the plan and has no scopes to derive it
    // from.
    struct Field {
        const FieldInfo* info = nullptr;
        const nlohmann::json* value = nullptr;
        std::string path;
    };
    const ComponentTypeInfo* info = nullptr;
    std::vector<Field> fields;
    std::string path;
    bool checked = false; // some field of the type has a check
};

struct SceneLoader::NodePlan {
    std::string name;
    // An unset optional means that the document says nothing, and the build then leaves the new
    // node's own value alone.
    std::optional<Vec3> position;
    std::optional<Quat> rotation;
    std::optional<Vec3> scale;
    std::optional<bool> active;
    std::optional<std::string> layer;
    std::string path; // of the node, for messages about its layer
    std::vector<ComponentPlan> components;
    std::vector<NodePlan> children;
};

struct SceneLoader::Plan {
    std::string file;
    std::vector<std::string> layers;
    // Kept so that a layer that cannot be defined during a build is reported at the document's
    // "layers".
    std::string layersPath;
    struct Pair {
        std::string a, b, path;
    };
    // Pairs are kept by name because layer numbers belong to a scene, and one plan can be built
    // into several.
    std::vector<Pair> ignoredPairs;
    std::vector<NodePlan> nodes;
    // Filled by the first build and read by the next ones.
    mutable DecodedValues decoded;
};

// The build runs even if preparing found errors. It cannot succeed then, since both share the
// context, but it adds the problems that show only once nodes exist.
LoadResult SceneLoader::Load(Scene& scene, const nlohmann::json& document, const std::string& file, Node* parent)
{
    SceneLoadContext context(scene, file, templates);
    std::shared_ptr<Plan> plan = Prepare(document, context);
    return Build(*plan, context, parent, true);
}

// A new context knows nothing of errors found while the plan was prepared, so the plan should be
// one that Check handed out, which it does only for a document without errors.
LoadResult SceneLoader::LoadPlan(Scene& scene, const Plan& plan, Node* parent)
{
    SceneLoadContext context(scene, plan.file, templates);
    return Build(plan, context, parent, true);
}

// Builds into a scratch scene and discards the result, because references, layers and event
// targets can be judged only against real nodes. A requested plan is set to null when there are
// errors. It outlives the scratch scene, so the decoded values it keeps must not point into that
// scene.
std::vector<std::string> SceneLoader::Check(const nlohmann::json& document, const std::string& file,
                                            std::shared_ptr<const Plan>* plan)
{
    Scene scratch;
    SceneLoadContext context(scratch, file, templates);
    std::shared_ptr<Plan> made = Prepare(document, context);
    std::vector<std::string> errors = Build(*made, context, nullptr, false).errors;
    if (plan)
        *plan = errors.empty() ? std::move(made) : nullptr;
    return errors;
}

std::vector<std::string> SceneLoader::CheckFile(const std::filesystem::path& path)
{
    Result<nlohmann::json> read = ReadJson(path);
    if (!read)
        return {read.error};
    // No plan is asked for, as it would point into the document that ends with this function.
    return Check(read.value, path.string());
}

// A plan comes back even for a broken document, holding what could be read; the errors in the
// context tell whether it is whole.
std::shared_ptr<SceneLoader::Plan> SceneLoader::Prepare(const nlohmann::json& document, SceneLoadContext& context)
{
    auto plan = std::make_shared<Plan>();
    plan->file = context.File();
    if (!document.is_object()) {
        context.Error("expected an object with \"nodes\", found " + DescribeJson(document));
        return plan;
    }
    // Unknown keys are errors so that a misspelt one is not silently ignored.
    for (auto it = document.begin(); it != document.end(); ++it)
        if (it.key() != "nodes" && it.key() != "layers" && it.key() != "ignoredLayerPairs") {
            SceneLoadContext::Scope scope(context, it.key());
            context.Error("unknown key (expected \"nodes\", \"layers\" or \"ignoredLayerPairs\")");
        }
    if (auto layers = document.find("layers"); layers != document.end()) {
        SceneLoadContext::Scope scope(context, "layers");
        plan->layersPath = context.Path();
        FieldCodec<std::vector<std::string>>::Load(plan->layers, *layers, context);
    }
    if (auto pairs = document.find("ignoredLayerPairs"); pairs != document.end()) {
        std::vector<std::vector<std::string>> names;
        SceneLoadContext::Scope scope(context, "ignoredLayerPairs");
        if (FieldCodec<std::vector<std::vector<std::string>>>::Load(names, *pairs, context))
            for (std::size_t i = 0; i < names.size(); ++i) {
                // The position is part of the saved path, so an unknown layer found during a build
                // is still reported at its own pair.
                SceneLoadContext::Scope item(context, i);
                if (names[i].size() != 2)
                    context.Error("expected a pair of layer names");
                else
                    plan->ignoredPairs.push_back({names[i][0], names[i][1], context.Path()});
            }
    }
    auto nodes = document.find("nodes");
    if (nodes == document.end() || !nodes->is_array()) {
        context.Error("expected \"nodes\": an array of nodes");
        return plan;
    }
    SceneLoadContext::Scope scope(context, "nodes");
    // The list gets its full size first, so the slot handed to PrepareNode stays in place while it
    // is filled.
    plan->nodes.resize(nodes->size());
    for (std::size_t i = 0; i < nodes->size(); ++i) {
        SceneLoadContext::Scope item(context, i, (*nodes)[i]);
        PrepareNode((*nodes)[i], plan->nodes[i], context, 0);
    }
    return plan;
}

void SceneLoader::PrepareNode(const nlohmann::json& entry, NodePlan& plan, SceneLoadContext& context, std::size_t depth)
{
    // Taken while the caller's scope is open, so it includes the node's index and name.
    plan.path = context.Path();
    if (!entry.is_object()) {
        context.Error("expected a node object, found " + DescribeJson(entry));
        return;
    }
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (!kNodeKeys.contains(it.key())) {
            SceneLoadContext::Scope scope(context, it.key());
            context.Error("unknown node key (expected name, position, rotation, scale, active, layer, components, "
                          "children)");
        }

    // The second test keeps a name of the wrong type from being reported twice, since LoadValue
    // has already done so.
    if (!LoadValue(plan.name, entry, "name", context) && !entry.contains("name"))
        context.Error("a node needs a \"name\"");
    Vec3 position{0}, rotation{0}, scale{1};
    if (LoadValue(position, entry, "position", context))
        plan.position = position;
    // The document gives three angles. They become a quaternion here once, so repeated builds do
    // not convert them again.
    if (LoadValue(rotation, entry, "rotation", context))
        plan.rotation = Math::Euler(rotation);
    // A single number scales evenly: 2 becomes (2, 2, 2). It has to be tested before the vector
    // codec, which would report a plain number as an error.
    if (auto found = entry.find("scale"); found != entry.end() && found->is_number())
        plan.scale = Vec3(found->get<float>());
    else if (LoadValue(scale, entry, "scale", context))
        plan.scale = scale;
    bool active = true;
    if (LoadValue(active, entry, "active", context))
        plan.active = active;
    std::string layer;
    if (LoadValue(layer, entry, "layer", context))
        plan.layer = std::move(layer);

    if (auto components = entry.find("components"); components != entry.end()) {
        SceneLoadContext::Scope scope(context, "components");
        if (!components->is_array()) {
            context.Error("expected an array of components, found " + DescribeJson(*components));
        } else {
            plan.components.reserve(components->size());
            for (std::size_t i = 0; i < components->size(); ++i) {
                SceneLoadContext::Scope item(context, i);
                ComponentPlan component;
                PrepareComponent((*components)[i], component, context);
                // A malformed or unknown component has no type information and was already
                // reported. It must not enter the plan, since BuildNode uses the pointer without a
                // test.
                if (component.info)
                    plan.components.push_back(std::move(component));
            }
        }
    }
    if (auto children = entry.find("children"); children != entry.end()) {
        SceneLoadContext::Scope scope(context, "children");
        if (!children->is_array()) {
            // Top nodes have depth 0. If the limit were 3, nodes at depths 0, 1 and 2 would be
            // allowed, and one at depth 2 could have only an empty list of children. This also
            // bounds the recursion here and in BuildNode.
            context.Error("expected an array of nodes, found " + DescribeJson(*children));
        } else if (depth + 1 >= kMaxDepth && !children->empty()) {
            context.Error(fmt::format("nodes nested deeper than {} levels", kMaxDepth));
        } else {
            plan.children.resize(children->size());
            for (std::size_t i = 0; i < children->size(); ++i) {
                SceneLoadContext::Scope item(context, i, (*children)[i]);
                PrepareNode((*children)[i], plan.children[i], context, depth + 1);
            }
        }
    }
}

// Leaves plan.info null when the component cannot be used, which is how the caller knows to drop
// it. Mistakes in single fields do not have that effect, so the remaining fields are still tried
// in the build.
void SceneLoader::PrepareComponent(const nlohmann::json& entry, ComponentPlan& plan, SceneLoadContext& context)
{
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
        context.Error("expected a component {\"type\": name, \"fields\": {...}}, found " + DescribeJson(entry));
        return;
    }
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (!kComponentKeys.contains(it.key())) {
            SceneLoadContext::Scope scope(context, it.key());
            context.Error("unknown component key (expected type, fields)");
        }
    const std::string& type = entry["type"].get_ref<const std::string&>();
    const ComponentTypeInfo* info = ComponentRegistry::Instance().Find(type);
    // A registered type without an add function cannot be created from a document and is reported
    // like an unknown one.
    if (!info || !info->add) {
        SceneLoadContext::Scope scope(context, "type");
        context.Error(fmt::format("unknown component type \"{}\"", Abridged(type)));
        return;
    }
    plan.info = info;
    plan.path = context.Path();
    // Worked out once for the plan, so builds queue no checking step for components that have
    // nothing to check.
    plan.checked = std::any_of(info->fields.begin(), info->fields.end(), [](const FieldInfo& f) { return f.check; });

    auto fields = entry.find("fields");
    if (fields == entry.end())
        return;
    SceneLoadContext::Scope scope(context, "fields");
    if (!fields->is_object()) {
        context.Error("expected an object of field values, found " + DescribeJson(*fields));
        return;
    }
    plan.fields.reserve(fields->size());
    // The library's default object yields its keys sorted, so fields are later loaded in
    // alphabetical order and not in the order they were written.
    for (auto it = fields->begin(); it != fields->end(); ++it) {
        SceneLoadContext::Scope fieldScope(context, it.key());
        const FieldInfo* field = info->FindField(it.key());
        if (!field) {
            context.Error(fmt::format("unknown field \"{}\" of {} (fields: {})", Abridged(it.key()), info->fullName,
                                      KnownNames(*info)));
            continue;
        }
        // The address is that of the value inside the document. Changing the document while the
        // plan is in use would leave it dangling.
        plan.fields.push_back({field, &it.value(), context.Path()});
    }
}

// The order is fixed: layers before the nodes that name them, the whole tree before the deferred
// steps, and the final error count after both. Without runLifecycle the nodes are destroyed even
// when there are no errors, which is what Check needs.
LoadResult SceneLoader::Build(const Plan& plan, SceneLoadContext& context, Node* parent, bool runLifecycle)
{
    Scene& scene = context.GetScene();
    LoadResult result;
    // The plan is const but its store of decoded values is filled by a build, so one plan must not
    // be built on two threads at once.
    context.KeepDecodedIn(&plan.decoded);
    // Has to stay open until either Finish or the destruction of the nodes below, so that a failed
    // load ends inside it.
    auto setup = scene.BeginSetup();
    // No scope is open during a build, so the path for layer errors is set by hand.
    context.SetPath(plan.layersPath);
    for (const auto& name : plan.layers)
        if (scene.GetLayers().Define(name) < 0)
            context.Error(fmt::format("no free layer for \"{}\"", name));
    // Pairs are resolved now but applied only after success, so a failed load does not change
    // which layers collide.
    std::vector<std::pair<int, int>> ignoredPairs;
    for (const Plan::Pair& pair : plan.ignoredPairs) {
        const int a = scene.GetLayers().NameToLayer(pair.a);
        const int b = scene.GetLayers().NameToLayer(pair.b);
        if (a < 0 || b < 0)
            context.ErrorAt(pair.path,
                            fmt::format("unknown layer \"{}\" (list it under \"layers\")", a < 0 ? pair.a : pair.b));
        else
            ignoredPairs.emplace_back(a, b);
    }
    for (const NodePlan& node : plan.nodes)
        BuildNode(node, parent, context, true);
    // Adds errors of its own for unresolved paths, missing operations and failed checks, so the
    // errors must not be read before it.
    context.RunDeferred();

    result.errors = context.Errors();
    // The roots are left out of this result, so the caller receives no pointers to the nodes
    // destroyed here.
    if (!result.Ok() || !runLifecycle) {
        // Still inside the setup: nothing was created, so nothing is told. Last first, so that each costs the
        // same however many there are.
        const std::vector<Node*>& roots = context.Roots();
        for (auto root = roots.rbegin(); root != roots.rend(); ++root)
            scene.DestroyImmediate(**root);
        return result;
    }
    result.roots = context.Roots();
    // Before any collider of the document joins the world.
    for (auto [a, b] : ignoredPairs)
        scene.System<PhysicsWorld>().SetLayerCollision(a, b, false);
    // Comes last, so that references, events and ignored layer pairs are in place when the setup
    // ends.
    setup.Finish();
    return result;
}

// Creates a node, fills its components and then descends, so while fields load, later siblings and
// the node's own children do not exist yet. This is why references between nodes are deferred.
void SceneLoader::BuildNode(const NodePlan& plan, Node* parent, SceneLoadContext& context, bool root)
{
    Node& node = context.GetScene().CreateNode(plan.name, parent);
    // Only the document's top nodes are recorded, so paths in the document start there and never
    // at the parent it is loaded under.
    if (root)
        context.AddRoot(node);
    if (plan.position)
        node.SetLocalPosition(*plan.position);
    if (plan.rotation)
        node.SetLocalRotation(*plan.rotation);
    if (plan.scale)
        node.SetLocalScale(*plan.scale);
    if (plan.active)
        node.SetActive(*plan.active);
    if (plan.layer) {
        // The name may come from this document's "layers" or already be known to the scene. The
        // path is put together by hand because the planned one ends at the node.
        if (int index = context.GetScene().GetLayers().NameToLayer(*plan.layer); index < 0)
            context.ErrorAt(plan.path + "/layer",
                            fmt::format("unknown layer \"{}\" (list it under \"layers\")", *plan.layer));
        else
            node.SetLayer(index);
    }
    for (const ComponentPlan& component : plan.components) {
        // The deferred check below holds this component by reference, so it must not move before
        // the deferred steps have run.
        Component& made = component.info->add(node);
        for (const ComponentPlan::Field& field : component.fields) {
            // Replaces the whole path, so nothing is left over from the field before.
            context.SetPath(field.path);
            field.info->load(made, *field.value, context);
        }
        // After the references are resolved, and only for values that loaded: one problem a field is enough.
        if (component.checked)
            context.Defer([&context, &component, &made] {
                // Goes through the type's fields, not the document's, so values left at their
                // default are checked as well.
                for (const FieldInfo& field : component.info->fields) {
                    if (!field.check)
                        continue;
                    // Must spell the path just as PrepareComponent saved it, or the comparison
                    // with reported errors would not match.
                    const std::string at = component.path + "/fields/" + field.name;
                    // The closing colon keeps one name from matching a longer one: an error on
                    // "radiusScale" does not count as one on "radius".
                    const std::string reported = context.File() + ": " + at + ":";
                    const auto& errors = context.Errors();
                    if (std::any_of(errors.begin(), errors.end(),
                                    [&](const std::string& line) { return line.starts_with(reported); }))
                        continue;
                    // An empty text means that the check found no problem.
                    if (std::string problem = field.check(made); !problem.empty())
                        context.ErrorAt(at, problem);
                }
            });
    }
    for (const NodePlan& child : plan.children)
        BuildNode(child, &node, context, false);
}

namespace {
// A call of a scene event as the document gives it, checked for its shape.
struct SceneCall {
    // Malformed calls are left out, so the place in the list can differ: if call 1 of 0 to 2 is
    // bad, the kept ones have the indexes 0 and 2.
    std::size_t index = 0; // in the document's list, for messages
    std::string path;
    std::string componentName;
    std::string operation;
    std::vector<Value> args;
};

// The document's well-formed calls; each malformed one is reported and left out.
std::vector<SceneCall> ReadSceneCalls(const nlohmann::json& json, SceneLoadContext& context)
{
    std::vector<SceneCall> calls;
    if (!json.is_array()) {
        context.Error("expected an array of calls, found " + DescribeJson(json));
        return calls;
    }
    calls.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        SceneLoadContext::Scope scope(context, i);
        const auto& call = json[i];
        // The component is optional, but must be a text when present, because value() below would
        // throw on another type.
        if (!call.is_object() || !call.contains("node") || !call["node"].is_string() || !call.contains("operation") ||
            !call["operation"].is_string() || (call.contains("component") && !call["component"].is_string())) {
            context.Error("expected a call {\"node\": path, \"component\": type, \"operation\": name, \"args\": "
                          "[...]}, found " +
                          DescribeJson(call));
            continue;
        }
        SceneCall& read = calls.emplace_back();
        read.index = i;
        read.path = call["node"].get<std::string>();
        read.componentName = call.value("component", std::string("Node"));
        read.operation = call["operation"].get<std::string>();
        if (auto found = call.find("args"); found != call.end()) {
            if (!found->is_array()) {
                context.Error("expected \"args\": an array, found " + DescribeJson(*found));
                // Takes back the call added above. The reference to it is invalid from here on, so
                // the loop must move on at once.
                calls.pop_back();
                continue;
            }
            for (const auto& arg : *found) {
                // Whole numbers that fit are tested before numbers in general: 5 becomes an int,
                // 5.5 a float, and 3000000000, too large for an int, a float as well.
                if (arg.is_boolean())
                    read.args.emplace_back(arg.get<bool>());
                else if (Detail::IsInt32(arg))
                    read.args.emplace_back(arg.get<std::int32_t>());
                else if (arg.is_number())
                    read.args.emplace_back(arg.get<float>());
                else if (arg.is_string())
                    read.args.emplace_back(arg.get<std::string>());
                else
                    context.Error("an argument must be true, false, a number or a text, found " + DescribeJson(arg));
            }
        }
    }
    return calls;
}

// Runs as a deferred step, when the nodes of the document exist. Each problem is reported and ends
// the call without subscribing.
void WireSceneCall(const SceneCall& call, SceneLoadContext& context, const std::function<void(Delegate<>)>& subscribe)
{
    Node* node = context.FindNode(call.path);
    if (!node) {
        context.Error(fmt::format("no node \"{}\" in this file", Abridged(call.path)));
        return;
    }
    // A node is not a component and has no entry to search for operations, so its single operation
    // is handled here.
    if (call.componentName == "Node") {
        if (call.operation != "SetActive" || call.args.size() != 1 || !call.args[0].IsBool()) {
            context.Error(fmt::format("a node offers only \"SetActive\" with one true or false, not \"{}\"",
                                      call.operation));
            return;
        }
        // The event may fire after the node is gone. The reference then yields null and the call
        // does nothing.
        Ref<Node> target(node);
        bool value = call.args[0].AsBool();
        subscribe(Delegate<>::Lambda(node, [target, value] {
            if (Node* alive = target.Get())
                alive->SetActive(value);
        }));
        return;
    }
    const ComponentTypeInfo* info = ComponentRegistry::Instance().Find(call.componentName);
    if (!info) {
        context.Error(fmt::format("unknown component type \"{}\"", Abridged(call.componentName)));
        return;
    }
    Component* component = nullptr;
    // Takes the first component whose dynamic type is exactly the registered one; a class derived
    // from it does not match.
    for (std::size_t k = 0; k < node->ComponentCount() && !component; ++k) {
        Component& candidate = node->ComponentAt(k);
        if (std::type_index(typeid(candidate)) == info->type)
            component = &candidate;
    }
    if (!component) {
        context.Error(fmt::format("node \"{}\" has no {}", call.path, info->fullName));
        return;
    }
    const OperationInfo* op = info->FindOperation(call.operation);
    if (!op) {
        context.Error(fmt::format("{} has no operation \"{}\"", info->fullName, call.operation));
        return;
    }
    // Only the number of arguments is compared here; their types are not.
    if (op->arity != call.args.size()) {
        context.Error(fmt::format("{}.{} takes {} arguments, {} given", info->fullName, call.operation, op->arity,
                                  call.args.size()));
        return;
    }
    Ref<Component> target(component);
    // The arguments are copied because the subscription can outlive the plan or the step that
    // holds the call. The operation is kept as a pointer into the registry, so its entry has to
    // stay in place for as long as the event may fire.
    subscribe(Delegate<>::Lambda(component, [target, op, args = call.args] {
        if (Component* alive = target.Get())
            op->invoke(*alive, args);
    }));
}
} // namespace

void WireSceneEvent(const nlohmann::json& json, SceneLoadContext& context, std::function<void(Delegate<>)> subscribe)
{
    // A template's calls are read once, when its plan is first built; each instance only finds its nodes and
    // subscribes. A list with a malformed call is read (and reported) again at each build, as the first time.
    using Calls = std::vector<SceneCall>;
    // The steps refer to the calls without copying them. That is right only for a list stored in
    // the plan, which keeps its address until the deferred steps have run.
    auto wireKept = [&](const Calls& calls) {
        for (const SceneCall& call : calls) {
            // Opened so that the step remembers the path of its own call, not that of the whole
            // list.
            SceneLoadContext::Scope scope(context, call.index);
            context.Defer([&context, &call, subscribe] { WireSceneCall(call, context, subscribe); });
        }
    };
    DecodedValues* decoded = context.Decoded();
    if (const Calls* kept = decoded ? decoded->Find<Calls>(json) : nullptr) {
        wireKept(*kept);
        return;
    }
    // The context may hold errors from elsewhere, so only an increase shows that this list had a
    // malformed call.
    const std::size_t errorsBefore = context.Errors().size();
    Calls calls = ReadSceneCalls(json, context);
    if (decoded && context.Errors().size() == errorsBefore) {
        // Keep returns the stored list. The local one has been moved from and ends with this
        // function, so the steps must not refer to it.
        wireKept(decoded->Keep(json, std::move(calls)));
        return;
    }
    // This list is not stored and ends with the function, so each step takes its call with it. The
    // index is read for the scope before the call is moved.
    for (SceneCall& call : calls) {
        SceneLoadContext::Scope scope(context, call.index);
        context.Defer([&context, call = std::move(call), subscribe] { WireSceneCall(call, context, subscribe); });
    }
}

} // namespace Engine
