#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class SolidCollider;

// The scene's solid layer: static boxes (fences, walls, the yard's edge) that walking bodies cannot enter. It
// lives apart from the trigger physics, so that no trigger ever hears a solid and no contact changes for it.
// Bodies are upright circles on the ground plane; a solid is its box's footprint, turned about the vertical.
class SolidWorld final : public ISceneSystem {
public:
    explicit SolidWorld(Scene&) {}

    // Where a round body of `radius` that walks from `from` towards `to` ends: it slides along the solids it
    // meets, never through them, however long the step. Height is left as `to` has it. A move longer than
    // kMaxSubsteps × the body's substep near solids goes that far and no further.
    Vec3 Move(Vec3 from, Vec3 to, float radius) const;

    std::size_t SolidCount() const { return solids.size(); }

    static constexpr int kMaxSubsteps = 256;

private:
    friend class SolidCollider;
    struct Solid {
        // Bounds of the footprint, for a cheap first test.
        float minX, maxX, minZ, maxZ;
        Vec2 center;
        Vec2 axisX, axisZ; // the footprint's own axes in the ground plane
        Vec2 half;
        const SolidCollider* owner;
    };

    void Add(const SolidCollider& collider);
    void Remove(const SolidCollider& collider);
    // Moves p out of every listed solid it is in; true when any pushed it.
    bool PushOut(Vec2& p, float radius, const std::uint32_t* candidates, std::size_t count) const;
    // A grid of coarse cells over the solids' bounds, each listing the solids over it, so that a body looks at
    // the few solids near it at any level size. Rebuilt at the first move after a solid came or went.
    void BuildGrid() const;

    std::vector<Solid> solids;
    mutable bool gridDirty = true;
    mutable float gridMinX = 0, gridMinZ = 0;
    mutable int gridColumns = 0, gridRows = 0;
    mutable std::vector<std::uint32_t> cellStart; // per cell, where its solids begin in cellSolids; one more at the end
    mutable std::vector<std::uint32_t> cellSolids;
};

// A solid box on a node, in the node's local space like a trigger's box (the node's world scale scales it). It is
// placed once, when it becomes active: solids do not move.
class SolidCollider final : public Component {
public:
    Vec3 center{0};
    Vec3 size{1};

    ~SolidCollider() override;
    void OnActivation() override;
    void OnDeactivation() override;

private:
    SolidWorld* world = nullptr;
};

} // namespace Engine
