/*
 * Runs a stored recipe to build a node tree, either in the caller's scene for an instance or in a
 * private scene for the copy that Root() reads. Root() and Build() go through Checked() first, so
 * an empty template throws there instead of following a null pointer. Copies of a template share
 * one Data, so the private copy built through one of them serves them all.
 */
#include "engine/scene/ObjectTemplate.h"

#include "engine/core/Errors.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace Engine {

struct ObjectTemplate::Data {
    std::string name;
    Recipe recipe;
    // The template's own copy lives in a scene of its own, under an inactive holder, so that its components
    // are never created, activated or injected.
    std::unique_ptr<Scene> store;
    Node* root = nullptr;
};

ObjectTemplate::ObjectTemplate(std::string name, Recipe recipe)
{
    if (!recipe)
        throw ArgumentException("[ObjectTemplate] Template \"" + name + "\" has no recipe");
    data = std::make_shared<Data>();
    data->name = std::move(name);
    data->recipe = std::move(recipe);
}

ObjectTemplate ObjectTemplate::WithRoot(std::string name, std::function<void(Node& root)> build)
{
    return ObjectTemplate(name, [name, build = std::move(build)](Scene& scene, Node* parent) -> Node& {
        Node& root = scene.CreateNode(name, parent);
        if (build)
            build(root);
        return root;
    });
}

const std::string& ObjectTemplate::Name() const
{
    // Static, because the function returns a reference and an empty template has no Data to refer
    // into.
    static const std::string none;
    return data ? data->name : none;
}

const ObjectTemplate::Data& ObjectTemplate::Checked() const
{
    if (!data)
        throw NullReferenceException("[ObjectTemplate] The template is empty");
    return *data;
}

Node& ObjectTemplate::Root() const
{
    const Data& checked = Checked();
    if (!checked.root) {
        auto store = std::make_unique<Scene>();
        Node& holder = store->CreateNode("Template holder");
        // Has to come before the recipe runs: no setup is open on this scene, so components added
        // under an active holder would get their "on creation" at once.
        holder.SetActive(false);
        // If the recipe throws, root stays null and the local store is dropped, so the next call
        // builds again.
        data->root = &checked.recipe(*store, &holder);
        data->store = std::move(store);
    }
    return *data->root;
}

Node& ObjectTemplate::Build(Scene& scene, Node* parent) const
{
    const Data& checked = Checked();
    if (parent && &parent->GetScene() != &scene)
        throw ArgumentException("[ObjectTemplate] The parent of an instance of \"" + checked.name +
                                "\" belongs to another scene");
    Node& root = checked.recipe(scene, parent);
    if (&root.GetScene() != &scene || root.Parent() != parent)
        throw InvalidOperationException("[ObjectTemplate] The recipe of \"" + checked.name +
                                        "\" did not build its root under the given parent");
    return root;
}

Node& ObjectTemplate::Instantiate(Scene& scene, Node* parent) const
{
    // The setup closes after Build has returned, so the waiting components are created and
    // activated before the caller gets the reference.
    Scene::Setup setup = scene.BeginSetup();
    return Build(scene, parent);
}

Node& ObjectTemplate::Instantiate(Node& parent) const { return Instantiate(parent.GetScene(), &parent); }

Node& ObjectTemplate::Instantiate(Scene& scene, Vec3 position, Quat rotation, Node* parent) const
{
    Scene::Setup setup = scene.BeginSetup();
    Node& root = Build(scene, parent);
    root.SetPositionAndRotation(position, rotation);
    return root;
}

} // namespace Engine
