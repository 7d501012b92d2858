#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

#include <vector>

namespace Model::Physics::Verlet_integration {

struct VerletDebugLine {
    Engine::Vec3 from;
    Engine::Vec3 to;
    Engine::Rgba colour;
};

// The solver's debug lines of the current frame, reached as scene.System<VerletDebugLines>(). It stands in for
// the engine's debug drawing, which takes the same Line(a, b, colour) call. Lines are kept from the start of one
// frame to the start of the next, in the order they were drawn; storage is reused, so drawing does not allocate
// once the frame's count has been reached.
class VerletDebugLines final : public Engine::ISceneSystem {
public:
    explicit VerletDebugLines(Engine::Scene&) {}

    void Line(Engine::Vec3 from, Engine::Vec3 to, Engine::Rgba colour) { lines.push_back({from, to, colour}); }

    const std::vector<VerletDebugLine>& Lines() const { return lines; }
    void Clear() { lines.clear(); }

    void BeginFrame() override { lines.clear(); }

private:
    std::vector<VerletDebugLine> lines;
};

} // namespace Model::Physics::Verlet_integration
