#pragma once

#include "engine/core/Math.h"
#include "model/physics/verlet/VerletConnection.h"

#include <optional>

namespace Model::Physics::Verlet_integration {

class VerletConnectionOffset {
public:
    // (B.x - A.x, B.z - A.z) from the world positions of the bodies' nodes; none while a body is unset.
    static std::optional<Engine::Vec2> Of(const VerletConnection* connection);
};

} // namespace Model::Physics::Verlet_integration
