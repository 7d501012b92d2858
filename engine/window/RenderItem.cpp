/*
 * Flattens the scene's node tree into a list of drawable items, depth first, a node's own
 * renderers before its children. An inactive node drops its whole subtree. Each item carries a
 * matrix that takes the unit mesh of its shape straight to its place in the world.
 */
#include "engine/window/RenderItem.h"

#include "engine/scene/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Engine {

namespace {

// The unit capsule is 2 high; other shapes fill a unit box.
Vec3 UnitShapeSize(EMeshShape shape) { return shape == EMeshShape::Capsule ? Vec3(1, 2, 1) : Vec3(1); }

// A capsule lying down (a wrapped corpse) is no one standing, and casts no blob at its middle.
bool StandsUp(const glm::mat4& world)
{
    // Column 1 is the shape's own y axis in the world, scale included, hence the division. The
    // limit of 0.7 allows a lean of about 45 degrees.
    const Vec3 axis(world[1]);
    const float length = glm::length(axis);
    return length > 0 && axis.y / length > 0.7f;
}

void Gather(const Node& node, std::vector<RenderItem>& out)
{
    if (!node.ActiveSelf())
        return;
    bool placed = false;
    glm::mat4 placement{1};
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        const auto* renderer = dynamic_cast<const Renderer*>(&node.ComponentAt(i));
        if (!renderer || renderer->Destroyed())
            continue;
        // Worked out at the first live renderer, so nodes without one skip the matrices and
        // several on one node share it.
        if (!placed) {
            placement = glm::translate(glm::mat4(1), node.Position()) * glm::mat4_cast(node.Rotation()) *
                        glm::scale(glm::mat4(1), node.LossyScale());
            placed = true;
        }
        RenderItem& item = out.emplace_back();
        item.shape = renderer->Shape();
        item.size = renderer->Size();
        item.color = renderer->GetMaterial().mainColor;
        item.world = glm::scale(placement, item.size / UnitShapeSize(item.shape));
        item.character = item.shape == EMeshShape::Capsule && StandsUp(item.world);
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        Gather(node.Child(i), out);
}

} // namespace

void GatherRenderItems(const Scene& scene, std::vector<RenderItem>& out)
{
    out.clear();
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        Gather(scene.Root(i), out);
}

} // namespace Engine
