#pragma once

#include "engine/core/Math.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {

class Node;
class Scene;

// A stored node hierarchy that can be instantiated any number of times. Each instance is built afresh, so it
// shares nothing with the template or with other instances. Copies of a template are the same template.
//
// The hierarchy is described by a recipe; a loader of template files produces one too. The template also
// keeps one built copy of its own, Root(), for reading what the template holds (a component's settings, the
// root's position); no phase of that copy's components ever runs.
// Keep templates out of static storage: that copy is a scene, which must be gone before the object table at exit.
class ObjectTemplate {
public:
    // Builds the hierarchy in `scene` under `parent` (null: at the top of the scene) and returns its root,
    // which must be a direct child of `parent`.
    using Recipe = std::function<Node&(Scene& scene, Node* parent)>;

    ObjectTemplate() = default;
    ObjectTemplate(std::string name, Recipe recipe);
    // The common form: a root node named `name`, filled by `build` with components and children.
    static ObjectTemplate WithRoot(std::string name, std::function<void(Node& root)> build);

    bool Empty() const { return data == nullptr; }
    explicit operator bool() const { return !Empty(); }
    // Empty for an empty template.
    const std::string& Name() const;

    // Built on first use.
    Node& Root() const;

    // The instance keeps the local placement the recipe gives its root. Built inside one scene setup, so
    // every field is set, and the scene's injector has run, before any component's "on creation".
    Node& Instantiate(Scene& scene, Node* parent = nullptr) const;
    Node& Instantiate(Node& parent) const;
    // Places the root at the given world position and rotation before "on creation".
    Node& Instantiate(Scene& scene, Vec3 position, Quat rotation, Node* parent = nullptr) const;

    friend bool operator==(const ObjectTemplate& a, const ObjectTemplate& b) { return a.data == b.data; }

private:
    struct Data;
    const Data& Checked() const;
    Node& Build(Scene& scene, Node* parent) const;

    std::shared_ptr<Data> data;
};

} // namespace Engine
