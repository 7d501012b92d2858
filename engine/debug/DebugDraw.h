#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

#include <vector>

namespace Engine {

struct DebugLine {
    Vec3 start;
    Vec3 end;
    Rgba color;
};

// Debug lines of the current frame, for a renderer or a test to read. Lines drawn during a frame (physics steps
// included) stay readable until the next frame begins.
class DebugDraw final : public ISceneSystem {
public:
    explicit DebugDraw(Scene& /*scene*/) {}

    void Line(Vec3 start, Vec3 end, Rgba color);
    const std::vector<DebugLine>& Lines() const { return lines; }

    // Disabled, Line records nothing (builds that ship without debug drawing).
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

    void BeginFrame() override { lines.clear(); }

private:
    std::vector<DebugLine> lines;
    bool enabled = true;
};

} // namespace Engine
