#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

class Scene;

// Told when a node's world placement changes (the physics world uses it to move only what moved), and when
// the node's own layer changes.
class ITransformWatcher {
public:
    virtual ~ITransformWatcher() = default;
    virtual void OnTransformChanged() = 0;
    virtual void OnLayerChanged() {}
    virtual void OnComponentAdded() {}
};

// A node of the scene: placement relative to its parent, ordered children, an active flag, a physics layer and
// the components attached to it. Nodes own their children and their components.
class Node final : public Object {
public:
    Node(Scene& scene, std::string name);
    ~Node() override;

    Scene& GetScene() const { return *scene; }
    const std::string& Name() const { return name; }
    std::string LogName() const override { return name; }
    void SetName(std::string value) { name = std::move(value); }

    // Hierarchy
    Node* Parent() const { return parent; }
    std::size_t ChildCount() const { return children.size(); }
    // Room for this many children, so that receiving them later allocates nothing.
    void ReserveChildren(std::size_t count) { children.reserve(count); }
    Node& Child(std::size_t index) const;
    int SiblingIndex() const;
    // Clamped to the range of siblings.
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // worldPlacementStays keeps the world position, rotation and scale; otherwise the local ones are kept.
    void SetParent(Node* newParent, bool worldPlacementStays = true);
    bool IsChildOf(const Node& ancestor) const;
    // A descendant by a path of names separated by '/'.
    Node* Find(std::string_view path) const;
    std::string Path() const;

    // Placement
    Vec3 LocalPosition() const { return localPosition; }
    Quat LocalRotation() const { return localRotation; }
    Vec3 LocalScale() const { return localScale; }
    void SetLocalPosition(Vec3 value);
    void SetLocalRotation(Quat value);
    void SetLocalScale(Vec3 value);
    void SetLocalPositionAndRotation(Vec3 position, Quat rotation);

    Vec3 Position() const;
    Quat Rotation() const;
    // World scale as the product of the scales above; exact unless rotated non-uniform scales skew it.
    Vec3 LossyScale() const;
    void SetPosition(Vec3 value);
    void SetRotation(Quat value);
    void SetPositionAndRotation(Vec3 position, Quat rotation);

    Vec3 Forward() const { return Rotation() * Math::Forward; }
    Vec3 Right() const { return Rotation() * Math::Right; }
    Vec3 Up() const { return Rotation() * Math::Up; }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }

    // Activity
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool value);

    int Layer() const { return layer; }
    void SetLayer(int value);

    // Components
    template <class T, class... Args>
    T& AddComponent(Args&&... args);

    // Adds a component whose fields init sets before its "on creation" runs.
    template <class T, class Init>
    T& AddComponentWith(Init&& init);

    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    // Depth first, the node itself first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // The node itself, then its ancestors.
    template <class T>
    T* GetComponentInParent() const;

    std::size_t ComponentCount() const { return components.size(); }
    Component& ComponentAt(std::size_t index) const { return *components[index].component; }

    void AddTransformWatcher(ITransformWatcher* watcher);
    void RemoveTransformWatcher(ITransformWatcher* watcher);

    bool DestroyQueued() const { return destroyQueued; }
    // Its destruction (or an ancestor's, or the scene's) has begun: its components are being deactivated and
    // destroyed and must not be called into. A node merely queued for destruction is not destroying yet.
    bool Destroying() const;
    // Set up and taking part in the lifecycle (false while its hierarchy is still being built).
    bool Live() const { return live; }

private:
    friend class Scene;

    void AttachComponent(std::unique_ptr<Component> component, std::uint8_t phases, const void* exactType);
    void BeginSetupScope();
    void EndSetupScope();
    void MarkDirty();
    void UpdateWorld() const;
    void DetachFromParent(std::unique_ptr<Node>& holder);

    Scene* scene;
    std::string name;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    struct ComponentEntry {
        std::unique_ptr<Component> component;
        // The class it was created as, beside the pointer: a lookup reads the node's list alone and touches only
        // the component it answers with. On a large level most components a lookup passes are out of the cache.
        const void* type;
    };
    std::vector<ComponentEntry> components;
    std::vector<ITransformWatcher*> watchers;

    Vec3 localPosition{0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1};

    mutable Vec3 worldPosition{0};
    mutable Quat worldRotation{1, 0, 0, 0};
    mutable Vec3 worldScale{1};
    mutable bool worldDirty = true;
    // Some node below has had its world placement computed since this one last marked its subtree dirty. Without
    // one, everything below is dirty and its watchers have been told, so moving this node reads none of them:
    // a walking zombie's model and meshes are never read in a headless frame.
    mutable bool cleanBelow = false;

    int layer = 0;
    bool activeSelf = true;
    bool live = true;
    bool destroyQueued = false;
    bool destroying = false;
};

template <class T, class... Args>
T& Node::AddComponent(Args&&... args)
{
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *component;
    AttachComponent(std::move(component), Detail::PhasesOf<T>(), &Detail::kComponentTypeKey<T>);
    return result;
}

template <class T, class Init>
T& Node::AddComponentWith(Init&& init)
{
    BeginSetupScope();
    T* added = nullptr;
    try {
        added = &AddComponent<T>();
        init(*added);
    } catch (...) {
        EndSetupScope();
        throw;
    }
    EndSetupScope();
    return *added;
}

// While a node's components are freed, those already gone leave empty entries that a destructor's lookup skips.
template <class T>
T* Node::GetComponent() const
{
    for (const ComponentEntry& entry : components)
        if (entry.component)
            if (auto* found = Detail::ComponentCast::As<T>(entry.component.get(), entry.type);
                found && !entry.component->Destroyed())
                return found;
    return nullptr;
}

template <class T>
void Node::GetComponents(std::vector<T*>& out) const
{
    for (const ComponentEntry& entry : components)
        if (entry.component)
            if (auto* found = Detail::ComponentCast::As<T>(entry.component.get(), entry.type);
                found && !entry.component->Destroyed())
                out.push_back(found);
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !ActiveInHierarchy())
        return nullptr;
    if (T* found = GetComponent<T>())
        return found;
    for (const auto& child : children)
        if (T* found = child->GetComponentInChildren<T>(includeInactive))
            return found;
    return nullptr;
}

template <class T>
void Node::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const
{
    if (!includeInactive && !ActiveInHierarchy())
        return;
    GetComponents<T>(out);
    for (const auto& child : children)
        child->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* Node::GetComponentInParent() const
{
    for (const Node* current = this; current; current = current->parent)
        if (T* found = current->GetComponent<T>())
            return found;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const
{
    return node->GetComponent<T>();
}

} // namespace Engine
