#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {

class Node;
class Scene;
class TemplateLibrary;

// What a document's plan keeps of values it decoded once, by the JSON value and the kind of the decoded form, so
// that building the plan again (a template's every instance) decodes nothing twice. The values it is asked about
// belong to the plan's document, which outlives the plan.
class DecodedValues {
public:
    template <class T>
    const T* Find(const nlohmann::json& value) const
    {
        auto found = entries.find({&value, typeid(T)});
        return found == entries.end() ? nullptr : static_cast<const T*>(found->second.get());
    }
    template <class T>
    const T& Keep(const nlohmann::json& value, T decoded)
    {
        auto kept = std::make_shared<const T>(std::move(decoded));
        const T& result = *kept;
        entries[{&value, typeid(T)}] = std::move(kept);
        return result;
    }

private:
    struct KeyHash {
        std::size_t operator()(const std::pair<const void*, std::type_index>& key) const
        {
            return std::hash<const void*>{}(key.first) ^ key.second.hash_code();
        }
    };
    std::unordered_map<std::pair<const void*, std::type_index>, std::shared_ptr<const void>, KeyHash> entries;
};

// What loading one scene or template document needs while it builds: where it is (file and JSON path, for
// messages), how to find the document's nodes by path, and steps deferred until every node exists.
class SceneLoadContext {
public:
    SceneLoadContext(Scene& scene, std::string file, TemplateLibrary* templates = nullptr)
        : scene(scene), file(std::move(file)), templates(templates)
    {
    }

    Scene& GetScene() const { return scene; }
    const std::string& File() const { return file; }
    TemplateLibrary* Templates() const { return templates; }

    // "file: /json/path: message".
    void Error(std::string_view message);
    void ErrorAt(std::string_view jsonPath, std::string_view message);
    const std::vector<std::string>& Errors() const { return errors; }

    // The JSON path of the value being read; Enter/Leave keep it in step with the walk.
    const std::string& Path() const { return path; }
    // For a builder that walks a plan made from the document rather than the document itself.
    void SetPath(std::string_view at) { path.assign(at); }
    class Scope {
    public:
        Scope(SceneLoadContext& context, std::string_view key);
        Scope(SceneLoadContext& context, std::size_t index);
        // "/6 (Grave0)": an entry of an array of nodes, named for the reader; the name is cut when long.
        Scope(SceneLoadContext& context, std::size_t index, const nlohmann::json& node);
        ~Scope() { context.path.resize(previousLength); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SceneLoadContext& context;
        std::size_t previousLength;
    };

    // A node of this document by a '/'-separated path whose first name is one of the document's top nodes.
    Node* FindNode(std::string_view nodePath) const;
    void AddRoot(Node& node) { roots.push_back(&node); }
    const std::vector<Node*>& Roots() const { return roots; }

    // Where decoded values of the document are kept between builds of its plan; none for a one-off load.
    void KeepDecodedIn(DecodedValues* values) { decoded = values; }
    DecodedValues* Decoded() const { return decoded; }

    // Runs after the whole hierarchy is built; the step sees the JSON path it was deferred at.
    void Defer(std::function<void()> step);
    void RunDeferred();

private:
    Scene& scene;
    std::string file;
    TemplateLibrary* templates;
    DecodedValues* decoded = nullptr;
    std::string path;
    std::vector<std::string> errors;
    std::vector<Node*> roots;
    std::vector<std::pair<std::string, std::function<void()>>> deferred;
};

// Decodes a value into out once per plan: a template's every instance after the first copies what the first
// decoded. decode(out) reports its own errors; a value that had any is decoded again at each build.
template <class T, class Decode>
bool DecodeOnce(T& out, const nlohmann::json& json, SceneLoadContext& context, Decode decode)
{
    DecodedValues* decoded = context.Decoded();
    if (const T* kept = decoded ? decoded->Find<T>(json) : nullptr) {
        out = *kept;
        return true;
    }
    const std::size_t errorsBefore = context.Errors().size();
    if (!decode(out))
        return false;
    if (decoded && context.Errors().size() == errorsBefore)
        decoded->Keep(json, out);
    return true;
}

// "a number", "a text", ... for messages about the JSON that was found instead.
std::string DescribeJson(const nlohmann::json& value);

} // namespace Engine
