#pragma once

#include "engine/core/Result.h"
#include "engine/scene_data/SceneLoadContext.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Node;
class Scene;
class TemplateLibrary;

// Result of loading a document: the top nodes it made, or the errors that stopped it. Nothing is left behind
// when loading fails: bad scene data never loads half.
struct [[nodiscard]] LoadResult {
    std::vector<Node*> roots;
    std::vector<std::string> errors;
    bool Ok() const { return errors.empty(); }
};

// Builds node hierarchies from scene data:
//   {"layers": ["trigger"], "nodes": [{"name": "Player", "position": [0, 0, 0], "rotation": [0, 90, 0],
//     "scale": [1, 1, 1], "active": true, "layer": "trigger",
//     "components": [{"type": "ItemCarrier", "fields": {"stack": "Player/Stack", ...}}],
//     "children": [...]}]}
// "ignoredLayerPairs": [["zombie", "zombie"]] lists pairs of the document's layers whose colliders never touch.
// Rotations are Euler degrees. Paths name nodes of the same document, starting from a top node's name.
// Every field of every component is set, and every reference resolved, before any "on creation" runs.
//
// Loading has two steps: the document's structure is read into a plan (keys checked, component types and fields
// looked up, placements read), then the plan is built, reading each field's value into its component. A
// template keeps its plan and builds every instance from it.
class SceneLoader {
public:
    struct Plan;
    // Deeper hierarchies are refused: building one recurses, and a hostile file must not exhaust the stack.
    static constexpr std::size_t kMaxDepth = 256;
    // Larger files are refused unread: a level of 200,000 nodes has 25 MB, and reading one of hundreds of
    // megabytes takes gigabytes of memory.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{64} << 20;

    explicit SceneLoader(TemplateLibrary* templates = nullptr) : templates(templates) {}

    // Loads into the scene under parent (or at the top); file names the source in messages.
    LoadResult Load(Scene& scene, const nlohmann::json& document, const std::string& file, Node* parent = nullptr);
    LoadResult LoadFile(Scene& scene, const std::filesystem::path& path, Node* parent = nullptr);

    // Builds a document's hierarchy without running any lifecycle, reports what is wrong, and removes it. A
    // document without errors leaves its plan in `plan`; the plan points into the document, which must outlive it.
    std::vector<std::string> Check(const nlohmann::json& document, const std::string& file,
                                   std::shared_ptr<const Plan>* plan = nullptr);
    // Builds a plan that Check made, as Load builds its document.
    LoadResult LoadPlan(Scene& scene, const Plan& plan, Node* parent = nullptr);
    std::vector<std::string> CheckFile(const std::filesystem::path& path);

    // Reads a JSON file; a malformed one gives a message naming the file, line and column.
    static Result<nlohmann::json> ReadJson(const std::filesystem::path& path);
    // The text of a file as ReadJson reads it; file names it in the message.
    static Result<nlohmann::json> ParseJson(const std::string& text, const std::string& file);

private:
    struct NodePlan;
    struct ComponentPlan;
    std::shared_ptr<Plan> Prepare(const nlohmann::json& document, SceneLoadContext& context);
    // depth 0 is a top node of the document.
    void PrepareNode(const nlohmann::json& entry, NodePlan& plan, SceneLoadContext& context, std::size_t depth);
    void PrepareComponent(const nlohmann::json& entry, ComponentPlan& plan, SceneLoadContext& context);
    LoadResult Build(const Plan& plan, SceneLoadContext& context, Node* parent, bool runLifecycle);
    void BuildNode(const NodePlan& plan, Node* parent, SceneLoadContext& context, bool root);

    TemplateLibrary* templates;
};

} // namespace Engine
