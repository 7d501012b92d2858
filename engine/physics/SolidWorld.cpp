/*
 * Keeps walking circles out of static boxes on the ground plane. A collider adds its box,
 * flattened to a turned rectangle, when it becomes active and takes it out when it is deactivated
 * or destroyed; both mark the grid stale. Move rebuilds a stale grid, gathers the solids near the
 * path, walks the path in short substeps and lets PushOut correct the position after each. The
 * grid stores indices into the solids list, so one built before that list changed must not be
 * read.
 */
#include "engine/physics/SolidWorld.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// A substep shorter than the body's radius cannot carry its centre past the middle of any box it did not touch
// before the substep, so the push always goes back the way it came: no tunnelling, even through a wall of no
// thickness.
constexpr float kSubstepOfRadius = 0.9f;
// Two boxes meeting at a corner can push a body into each other; a few rounds settle it.
constexpr int kPushRounds = 3;
constexpr float kCell = 8.0f;
// Each cell lists the solids within this much of it, so that a short move looks at the one cell it starts in.
constexpr float kMargin = 2.0f;
// Solids one move looks at; a move past more of them looks at every solid.
constexpr std::size_t kMaxCandidates = 64;

// Vec2 holds ground-plane values here: its y is the world's z.
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

} // namespace

// Flattens the box by dropping the height of its turned local x axis and taking the perpendicular
// as the other axis. The result is a copy, so later changes to the collider or its node have no
// effect until it is added again.
void SolidWorld::Add(const SolidCollider& collider)
{
    const Node& node = collider.GetNode();
    const Vec3 scale = node.LossyScale();
    const Quat rotation = node.Rotation();
    const Vec3 middle = node.Position() + rotation * (collider.center * scale);
    const Vec3 along = rotation * Vec3(1, 0, 0);
    Vec2 axisX(along.x, along.z);
    const float length = std::sqrt(Dot(axisX, axisX));
    // A box whose x axis points straight up has no direction left on the ground, so the world's x
    // stands in instead of a division by nearly zero.
    axisX = length > 1e-6f ? axisX / length : Vec2(1, 0);
    const Vec2 axisZ(-axisX.y, axisX.x);
    const Vec2 half(std::abs(collider.size.x * scale.x) * 0.5f, std::abs(collider.size.z * scale.z) * 0.5f);
    // Bounds of the turned rectangle: with halves 2 and 1 at 45 degrees, each extent is 0.707 × 2
    // + 0.707 × 1, about 2.12.
    const float extentX = std::abs(axisX.x) * half.x + std::abs(axisZ.x) * half.y;
    const float extentZ = std::abs(axisX.y) * half.x + std::abs(axisZ.y) * half.y;
    const Vec2 center(middle.x, middle.z);
    solids.push_back({center.x - extentX, center.x + extentX, center.y - extentZ, center.y + extentZ, center, axisX,
                      axisZ, half, &collider});
    // The rebuild waits for the next move, so adding a whole level of solids costs one rebuild.
    gridDirty = true;
}

void SolidWorld::Remove(const SolidCollider& collider)
{
    // Erasing shifts the indices of the solids behind it, which the grid refers to. A collider
    // that is not listed changes nothing.
    if (std::erase_if(solids, [&](const Solid& solid) { return solid.owner == &collider; }) > 0)
        gridDirty = true;
}

// Packs all cell lists into one array in two passes: count the entries per cell, turn the counts
// into start offsets, then fill.
void SolidWorld::BuildGrid() const
{
    gridDirty = false;
    cellStart.clear();
    cellSolids.clear();
    if (solids.empty()) {
        gridColumns = gridRows = 0;
        return;
    }
    float maxX = solids[0].maxX, maxZ = solids[0].maxZ;
    gridMinX = solids[0].minX;
    gridMinZ = solids[0].minZ;
    for (const Solid& solid : solids) {
        gridMinX = std::min(gridMinX, solid.minX);
        gridMinZ = std::min(gridMinZ, solid.minZ);
        maxX = std::max(maxX, solid.maxX);
        maxZ = std::max(maxZ, solid.maxZ);
    }
    gridMinX -= kMargin;
    gridMinZ -= kMargin;
    maxX += kMargin;
    maxZ += kMargin;
    // The extra column keeps the far edge in range: one solid from 0 to 4 gives a grid from -2 to
    // 6, and its widened edge falls at 8 / 8 = column 1 of 2.
    gridColumns = static_cast<int>((maxX - gridMinX) / kCell) + 1;
    gridRows = static_cast<int>((maxZ - gridMinZ) / kCell) + 1;
    const auto cells = static_cast<std::size_t>(gridColumns) * static_cast<std::size_t>(gridRows);
    std::vector<std::uint32_t> counts(cells + 1, 0);
    auto forCells = [&](const Solid& solid, auto&& visit) {
        // The cast may truncate because the grid's minimum already includes the margin, so these
        // differences are not negative.
        const int x0 = static_cast<int>((solid.minX - kMargin - gridMinX) / kCell);
        const int x1 = static_cast<int>((solid.maxX + kMargin - gridMinX) / kCell);
        const int z0 = static_cast<int>((solid.minZ - kMargin - gridMinZ) / kCell);
        const int z1 = static_cast<int>((solid.maxZ + kMargin - gridMinZ) / kCell);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                visit(static_cast<std::size_t>(z) * static_cast<std::size_t>(gridColumns) + static_cast<std::size_t>(x));
    };
    for (const Solid& solid : solids)
        forCells(solid, [&](std::size_t cell) { ++counts[cell + 1]; });
    // Counts sit one place to the right, so the running sum yields starts: cells with 2, 0 and 3
    // solids go from {0, 2, 0, 3} to {0, 2, 2, 5}.
    for (std::size_t cell = 0; cell < cells; ++cell)
        counts[cell + 1] += counts[cell];
    // Copied before the fill, which advances counts as write positions.
    cellStart = counts;
    cellSolids.resize(cellStart.back());
    for (std::uint32_t index = 0; index < solids.size(); ++index)
        forCells(solids[index], [&](std::size_t cell) { cellSolids[counts[cell]++] = index; });
}

// Solids are handled in list order, each seeing the position the earlier ones left. A push may
// therefore enter a solid already passed, which is why callers repeat the call while it returns
// true.
bool SolidWorld::PushOut(Vec2& p, float radius, const std::uint32_t* candidates, std::size_t count) const
{
    bool pushed = false;
    for (std::size_t i = 0; i < count; ++i) {
        const Solid& solid = solids[candidates[i]];
        if (p.x < solid.minX - radius || p.x > solid.maxX + radius || p.y < solid.minZ - radius ||
            p.y > solid.maxZ + radius)
            continue;
        const Vec2 offset = p - solid.center;
        // In the solid's own axes the box is upright and centred on zero, so clamping gives its
        // closest point.
        Vec2 local(Dot(offset, solid.axisX), Dot(offset, solid.axisZ));
        const Vec2 closest(std::clamp(local.x, -solid.half.x, solid.half.x),
                           std::clamp(local.y, -solid.half.y, solid.half.y));
        const Vec2 gap = local - closest;
        const float distanceSquared = Dot(gap, gap);
        // Touching at exactly the radius counts as outside.
        if (distanceSquared >= radius * radius)
            continue;
        if (distanceSquared > 1e-12f) {
            // Stretches the gap to the radius: a gap of 0.3 with radius 0.5 grows by 0.5 / 0.3.
            // Movement along the face is kept, which makes the body slide.
            local = closest + gap * (radius / std::sqrt(distanceSquared));
        } else {
            // The centre is inside: out through the nearest side.
            const float toX = solid.half.x - std::abs(local.x);
            const float toZ = solid.half.y - std::abs(local.y);
            // With halves 2 and 1, a centre at (1.8, 0.3) is 0.2 from the x side and 0.7 from the
            // other, so radius 0.5 puts it at x = 2.5.
            if (toX < toZ)
                local.x = std::copysign(solid.half.x + radius, local.x);
            else
                local.y = std::copysign(solid.half.y + radius, local.y);
        }
        p = solid.center + solid.axisX * local.x + solid.axisZ * local.y;
        pushed = true;
    }
    return pushed;
}

Vec3 SolidWorld::Move(Vec3 from, Vec3 to, float radius) const
{
    // A radius of zero would also make the substep zero, and the length is divided by it below.
    if (solids.empty() || radius <= 0)
        return to;
    const Vec2 start(from.x, from.z);
    Vec2 delta(to.x - from.x, to.z - from.z);
    const float substep = radius * kSubstepOfRadius;
    const float length = std::sqrt(Dot(delta, delta));
    // Radius 0.5 gives substeps of 0.45, so a move of 1 takes 3. At least one step runs, so a body
    // standing still inside a solid is pushed out too.
    int steps = std::max(1, static_cast<int>(std::ceil(length / substep)));
    if (steps > kMaxSubsteps) {
        // Shortening delta along with the step count keeps each part no longer than a substep.
        delta *= static_cast<float>(kMaxSubsteps) * substep / length;
        steps = kMaxSubsteps;
    }
    if (gridDirty)
        BuildGrid();
    // A push can carry the body a little past the way it walks.
    const float reach = 2 * radius + 0.01f;
    const Vec2 each = delta / static_cast<float>(steps);
    // With radius 0.5 the reach is 1.01, so moves up to 0.99 come here.
    if (length + reach <= kMargin) {
        // The common short step: the cell it starts in lists every solid it can meet, each once.
        const auto x = static_cast<int>(std::floor((start.x - gridMinX) / kCell));
        const auto z = static_cast<int>(std::floor((start.y - gridMinZ) / kCell));
        // Outside the grid every solid is more than the margin away, beyond this move's reach.
        if (x < 0 || z < 0 || x >= gridColumns || z >= gridRows)
            return to;
        const std::size_t cell = static_cast<std::size_t>(z) * static_cast<std::size_t>(gridColumns) + static_cast<std::size_t>(x);
        const std::uint32_t first = cellStart[cell], count = cellStart[cell + 1] - first;
        if (count == 0)
            return to;
        Vec2 p = start;
        for (int step = 0; step < steps; ++step) {
            p += each;
            // Stops after the first round without a push, or after kPushRounds.
            for (int round = 0; round < kPushRounds && PushOut(p, radius, &cellSolids[first], count); ++round) {
            }
        }
        return {p.x, to.y, p.y};
    }
    // The solids near the whole move, each once.
    std::uint32_t near[kMaxCandidates];
    std::size_t count = 0;
    bool overflow = false;
    const float lowX = std::min(start.x, start.x + delta.x) - reach, highX = std::max(start.x, start.x + delta.x) + reach;
    const float lowZ = std::min(start.y, start.y + delta.y) - reach, highZ = std::max(start.y, start.y + delta.y) + reach;
    // Clamped to the grid; a box wholly beside it leaves the first index above the last, and the
    // loops do not run.
    const int x0 = std::max(0, static_cast<int>(std::floor((lowX - gridMinX) / kCell)));
    const int x1 = std::min(gridColumns - 1, static_cast<int>(std::floor((highX - gridMinX) / kCell)));
    const int z0 = std::max(0, static_cast<int>(std::floor((lowZ - gridMinZ) / kCell)));
    const int z1 = std::min(gridRows - 1, static_cast<int>(std::floor((highZ - gridMinZ) / kCell)));
    for (int z = z0; z <= z1 && !overflow; ++z)
        for (int x = x0; x <= x1 && !overflow; ++x) {
            const std::size_t cell = static_cast<std::size_t>(z) * static_cast<std::size_t>(gridColumns) + static_cast<std::size_t>(x);
            for (std::uint32_t at = cellStart[cell]; at < cellStart[cell + 1]; ++at) {
                const std::uint32_t index = cellSolids[at];
                const Solid& solid = solids[index];
                if (highX < solid.minX || lowX > solid.maxX || highZ < solid.minZ || lowZ > solid.maxZ)
                    continue;
                // A solid spanning several cells is listed in each of them.
                if (std::find(near, near + count, index) != near + count)
                    continue;
                if (count == kMaxCandidates) {
                    overflow = true;
                    break;
                }
                near[count++] = index;
            }
        }
    if (count == 0 && !overflow)
        return to;
    std::vector<std::uint32_t> every;
    const std::uint32_t* candidates = near;
    // The partial list is dropped for one naming all solids; PushOut's bounds test skips the far
    // ones.
    if (overflow) {
        every.resize(solids.size());
        for (std::uint32_t index = 0; index < every.size(); ++index)
            every[index] = index;
        candidates = every.data();
        count = every.size();
    }
    Vec2 p = start;
    for (int step = 0; step < steps; ++step) {
        p += each;
        for (int round = 0; round < kPushRounds && PushOut(p, radius, candidates, count); ++round) {
        }
    }
    return {p.x, to.y, p.y};
}

SolidCollider::~SolidCollider()
{
    // Set while the solid is listed; the world keeps a raw pointer to this collider, which must
    // not outlive it.
    if (world)
        world->Remove(*this);
}

void SolidCollider::OnActivation()
{
    world = &GetScene().System<SolidWorld>();
    world->Add(*this);
}

void SolidCollider::OnDeactivation()
{
    if (world)
        world->Remove(*this);
    // Keeps the destructor from removing the solid a second time.
    world = nullptr;
}

} // namespace Engine
