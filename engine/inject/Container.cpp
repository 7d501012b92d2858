/*
 * Fills the declared fields of components with bound services, on request or through an injector
 * left on a scene. PlanFor picks the declarations that fit a component's dynamic type and caches
 * them; InjectInto then runs their fill functions, which look services up through Find. Both
 * Instantiate overloads go through InstantiateWith, which builds under an open scene setup and
 * injects by itself when the target is not the installed scene.
 */
#include "engine/inject/Container.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scene.h"

#include <fmt/format.h>

namespace Engine {

// The shared pointer is the container's sign of life: injectors hold a weak copy of it, which
// expires when the container is destroyed.
Container::Container() : self(std::make_shared<Container*>(this)) {}

Container::~Container() = default;

const Container::Binding* Container::Find(std::type_index type) const
{
    auto found = bindings.find(type);
    return found == bindings.end() ? nullptr : &found->second;
}

void Container::AddDeclaration(Declaration declaration)
{
    // Cached plans lack the new declaration, so they are dropped and rebuilt at the next
    // injection. This also invalidates any reference PlanFor has returned.
    plans.clear();
    for (auto& existing : declarations)
        if (existing.owner == declaration.owner && existing.field == declaration.field) {
            existing = std::move(declaration);
            return;
        }
    declarations.push_back(std::move(declaration));
}

const std::vector<const Container::Declaration*>& Container::PlanFor(Component& component) const
{
    // typeid on a reference gives the dynamic type, so a derived component gets its own plan,
    // including the declarations made for its bases.
    const std::type_index type(typeid(component));
    auto found = plans.find(type);
    if (found != plans.end())
        return found->second;
    std::vector<const Declaration*> plan;
    for (const auto& declaration : declarations)
        if (declaration.applies(component))
            plan.push_back(&declaration);
    return plans.emplace(type, std::move(plan)).first->second;
}

void Container::ReportMissing(std::string_view service, const Component& component, std::string_view field)
{
    Log::Error(fmt::format("[Container] No binding for {} needed by {}.{}", service, component.FullTypeName(), field),
               &component);
}

void Container::InjectInto(Component& component) const
{
    for (const Declaration* declaration : PlanFor(component))
        declaration->fill(component, *this);
}

void Container::InjectHierarchy(Node& root) const
{
    for (std::size_t i = 0; i < root.ComponentCount(); ++i)
        InjectInto(root.ComponentAt(i));
    for (std::size_t i = 0; i < root.ChildCount(); ++i)
        InjectHierarchy(root.Child(i));
}

void Container::Install(Scene& target)
{
    // Only the latest scene is remembered; it decides whether InstantiateWith injects by itself
    // and where instances without a parent go.
    scene = &target;
    std::weak_ptr<Container*> alive = self;
    target.SetInjector([alive](Component& component) {
        if (auto container = alive.lock())
            (*container)->InjectInto(component);
        else
            Log::Error("[Container] The container installed on this scene is gone; nothing was injected",
                       &component);
    });
}

template <class F>
Node& Container::InstantiateWith(Scene& targetScene, F&& build) const
{
    // The outer setup holds "on creation" back until the fields are filled, here or by the scene's injector.
    Scene::Setup setup = targetScene.BeginSetup();
    Node& root = build();
    if (&targetScene != scene)
        InjectHierarchy(root);
    return root;
}

Node& Container::Instantiate(const ObjectTemplate& objectTemplate, Node& parent) const
{
    return InstantiateWith(parent.GetScene(), [&]() -> Node& { return objectTemplate.Instantiate(parent); });
}

Node& Container::Instantiate(const ObjectTemplate& objectTemplate, Vec3 position, Quat rotation, Node* parent) const
{
    // A given parent decides the scene, even when the container is installed on another one.
    Scene* target = parent ? &parent->GetScene() : scene;
    if (!target)
        throw InvalidOperationException("[Container] An instance without a parent needs the container to be "
                                        "installed on a scene");
    return InstantiateWith(*target, [&]() -> Node& {
        return objectTemplate.Instantiate(*target, position, rotation, parent);
    });
}

} // namespace Engine
