/*
 * Implements a scene's tree of nodes: sibling order, reparenting, name lookup, placement, activity
 * and component attachment. A node sits in its parent's list, or in the scene's roots when it has
 * no parent, and that list owns it. Setters write local values and call MarkDirty, which tells
 * watchers; world values are worked out lazily by UpdateWorld when a getter asks. World-space
 * setters convert through the parent's world placement and end in the local ones. Changes of
 * effective activity, new components and the end of setup are passed on to the scene.
 */
#include "engine/scene/Node.h"

#include "engine/core/Errors.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace Engine {

Node::Node(Scene& owner, std::string nodeName) : scene(&owner), name(std::move(nodeName)) {}

Node::~Node()
{
    // Components go before children so that a component's destructor still sees its subtree. Each entry is
    // emptied before its component is freed, so that lookups from the destructors skip it.
    for (ComponentEntry& entry : components)
        entry.component.reset();
    components.clear();
    // Cleared by hand because the watchers and the component list are declared after children and
    // would otherwise be destroyed first, while destructors below can still reach up to this node.
    children.clear();
}

Node& Node::Child(std::size_t index) const
{
    if (index >= children.size())
        throw IndexOutOfRangeException("[Node] Child index out of range");
    return *children[index];
}

int Node::SiblingIndex() const
{
    const auto& siblings = parent ? parent->children : scene->roots;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index)
{
    auto& siblings = parent ? parent->children : scene->roots;
    int current = SiblingIndex();
    // The target is the place after removal: in [A, B, C, D], moving A to 2 leaves [B, C, D] and
    // inserts to give [B, C, A, D]. An index of 9 is clamped to 3.
    int target = Math::Clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (current == target)
        return;
    auto holder = std::move(siblings[current]);
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + target, std::move(holder));
}

void Node::SetAsLastSibling()
{
    const auto& siblings = parent ? parent->children : scene->roots;
    SetSiblingIndex(static_cast<int>(siblings.size()) - 1);
}

bool Node::IsChildOf(const Node& ancestor) const
{
    for (const Node* current = this; current; current = current->parent)
        if (current == &ancestor)
            return true;
    return false;
}

void Node::DetachFromParent(std::unique_ptr<Node>& holder)
{
    // From the back: nodes are mostly destroyed last first (a scene's end, a failed load), which then costs
    // nothing per node however many siblings there are.
    auto& siblings = parent ? parent->children : scene->roots;
    // The node must be in the list its parent pointer selects, so this has to run before parent is
    // changed.
    auto found = std::find_if(siblings.rbegin(), siblings.rend(), [this](const auto& p) { return p.get() == this; });
    holder = std::move(*found);
    // A reverse iterator's base lies one past its element, hence the step: for the last of three,
    // base is 3 and the next one's base is 2, the slot just emptied.
    siblings.erase(std::next(found).base());
}

void Node::SetParent(Node* newParent, bool worldPlacementStays)
{
    if (newParent == parent)
        return;
    // IsChildOf counts the node itself, so this also refuses making a node its own parent.
    if (newParent && newParent->IsChildOf(*this))
        throw InvalidOperationException("[Node] Cannot make a node a child of its own descendant");

    // Read while the old parent is still linked. It also leaves this node clean, so the MarkDirty
    // below cannot return early and does reach the watchers.
    Vec3 position = Position();
    Quat rotation = Rotation();
    Vec3 scale = LossyScale();
    bool wasActive = ActiveInHierarchy();

    // Owns the node between the two lists; without it, erasing the old entry would free the node.
    std::unique_ptr<Node> holder;
    DetachFromParent(holder);
    parent = newParent;
    (newParent ? newParent->children : scene->roots).push_back(std::move(holder));

    if (worldPlacementStays) {
        Vec3 parentScale = parent ? parent->LossyScale() : Vec3(1);
        Quat parentRotation = parent ? parent->Rotation() : Math::Identity;
        Vec3 parentPosition = parent ? parent->Position() : Vec3(0);
        Vec3 local = glm::inverse(parentRotation) * (position - parentPosition);
        for (int axis = 0; axis < 3; ++axis) {
            // A parent at x 10 with scale 2 and a world x of 14 give a local x of (14 - 10) / 2 =
            // 2. An axis the parent flattens to 0 has no inverse: its position becomes 0 and its
            // scale keeps the world value.
            local[axis] = parentScale[axis] != 0 ? local[axis] / parentScale[axis] : 0.0f;
            localScale[axis] = parentScale[axis] != 0 ? scale[axis] / parentScale[axis] : scale[axis];
        }
        localPosition = local;
        localRotation = glm::normalize(glm::inverse(parentRotation) * rotation);
    }
    MarkDirty();

    if (live && wasActive != ActiveInHierarchy())
        scene->OnActiveInHierarchyChanged(*this, ActiveInHierarchy());
}

Node* Node::Find(std::string_view path) const
{
    if (path.empty())
        return const_cast<Node*>(this);
    std::size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    // Without the npos test, npos + 1 would wrap to 0 and the rest would be the whole path again.
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (const auto& child : children)
        if (child->name == head)
            if (Node* found = child->Find(rest))
                return found;
    return nullptr;
}

std::string Node::Path() const { return parent ? parent->Path() + "/" + name : name; }

void Node::MarkDirty()
{
    // A node is computed only after its ancestors, so a dirty node never has a clean one below it.
    if (worldDirty)
        return; // everything below is dirty already and its watchers have been told
    worldDirty = true;
    // The list is walked in place, so a callback must not add or remove watchers on this node.
    for (ITransformWatcher* watcher : watchers)
        watcher->OnTransformChanged();
    if (!cleanBelow)
        return;
    cleanBelow = false;
    for (const auto& child : children)
        child->MarkDirty();
}

void Node::UpdateWorld() const
{
    if (!worldDirty)
        return;
    if (parent) {
        parent->UpdateWorld();
        // The parent's own update did the same one level up, so a later MarkDirty from an ancestor
        // finds an unbroken chain of flags down to this node.
        parent->cleanBelow = true;
        worldRotation = parent->worldRotation * localRotation;
        worldScale = parent->worldScale * localScale;
        // Scale, then rotation, then offset: an unrotated parent at x 10 with scale 2 puts local x
        // 3 at 16.
        worldPosition = parent->worldPosition + parent->worldRotation * (parent->worldScale * localPosition);
    } else {
        worldRotation = localRotation;
        worldScale = localScale;
        worldPosition = localPosition;
    }
    worldDirty = false;
}

void Node::SetLocalPosition(Vec3 value)
{
    localPosition = value;
    MarkDirty();
}

void Node::SetLocalRotation(Quat value)
{
    localRotation = value;
    MarkDirty();
}

void Node::SetLocalScale(Vec3 value)
{
    localScale = value;
    MarkDirty();
}

void Node::SetLocalPositionAndRotation(Vec3 position, Quat rotation)
{
    localPosition = position;
    localRotation = rotation;
    MarkDirty();
}

Vec3 Node::Position() const
{
    UpdateWorld();
    return worldPosition;
}

Quat Node::Rotation() const
{
    UpdateWorld();
    return worldRotation;
}

Vec3 Node::LossyScale() const
{
    UpdateWorld();
    return worldScale;
}

void Node::SetPosition(Vec3 value)
{
    if (!parent) {
        SetLocalPosition(value);
        return;
    }
    Vec3 parentScale = parent->LossyScale();
    Vec3 local = glm::inverse(parent->Rotation()) * (value - parent->Position());
    for (int axis = 0; axis < 3; ++axis)
        local[axis] = parentScale[axis] != 0 ? local[axis] / parentScale[axis] : 0.0f;
    SetLocalPosition(local);
}

void Node::SetRotation(Quat value)
{
    SetLocalRotation(parent ? glm::normalize(glm::inverse(parent->Rotation()) * value) : value);
}

void Node::SetPositionAndRotation(Vec3 position, Quat rotation)
{
    SetPosition(position);
    // Both conversions use only the parent, so the first does not disturb the second, and its
    // MarkDirty returns early unless a watcher has read the placement in between.
    SetRotation(rotation);
}

Vec3 Node::TransformPoint(Vec3 local) const
{
    UpdateWorld();
    return worldPosition + worldRotation * (worldScale * local);
}

Vec3 Node::InverseTransformPoint(Vec3 world) const
{
    UpdateWorld();
    Vec3 local = glm::inverse(worldRotation) * (world - worldPosition);
    for (int axis = 0; axis < 3; ++axis)
        local[axis] = worldScale[axis] != 0 ? local[axis] / worldScale[axis] : 0.0f;
    return local;
}

bool Node::ActiveInHierarchy() const
{
    for (const Node* current = this; current; current = current->parent)
        if (!current->activeSelf)
            return false;
    return true;
}

void Node::SetActive(bool value)
{
    if (activeSelf == value)
        return;
    bool wasActive = ActiveInHierarchy();
    activeSelf = value;
    // Under an inactive ancestor the flag changes but the effective state does not, so the scene
    // is not told.
    if (live && wasActive != ActiveInHierarchy())
        scene->OnActiveInHierarchyChanged(*this, ActiveInHierarchy());
}

void Node::AttachComponent(std::unique_ptr<Component> component, std::uint8_t phases, const void* exactType)
{
    component->node = this;
    component->phases = phases;
    Component& added = *component;
    components.push_back({std::move(component), exactType});
    for (ITransformWatcher* watcher : watchers)
        watcher->OnComponentAdded();
    // Told last, when the component already has its node and phases and can be found by lookups.
    scene->OnComponentAdded(added);
}

void Node::BeginSetupScope() { ++scene->setupDepth; }

void Node::EndSetupScope()
{
    // Scopes nest across the whole scene: with two open, the first end leaves the depth at 1 and
    // only the second finishes setup.
    if (--scene->setupDepth == 0)
        scene->FinishSetup();
}

void Node::SetLayer(int value)
{
    if (layer == value)
        return;
    layer = value;
    for (ITransformWatcher* watcher : watchers)
        watcher->OnLayerChanged();
}

bool Node::Destroying() const
{
    if (scene->tearingDown)
        return true;
    for (const Node* current = this; current; current = current->parent)
        if (current->destroying || current->Destroyed())
            return true;
    return false;
}

// Watchers are not owned and must be removed before they are freed. One added twice is told twice,
// and each removal takes out one entry.
void Node::AddTransformWatcher(ITransformWatcher* watcher) { watchers.push_back(watcher); }

void Node::RemoveTransformWatcher(ITransformWatcher* watcher)
{
    auto found = std::find(watchers.begin(), watchers.end(), watcher);
    if (found != watchers.end())
        watchers.erase(found);
}

} // namespace Engine
