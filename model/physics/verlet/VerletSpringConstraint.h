#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "model/physics/verlet/VerletConnection.h"

namespace Model::Physics::Verlet_integration {

class VerletSpringConstraint : public Engine::Component {
public:
    Engine::Ref<VerletConnection> Connection;
    // 0 removes the whole offset in one pass; 1 makes the spring inert.
    float DampeningFactor = 0;
    // The rest offset from A to B in world axes, taken on creation; it does not turn with the bodies.
    Engine::Vec2 OriginalDistanceVector{0};
    Engine::Vec2 CurrentDistanceVector{0};

    void OnCreation() override;
};

} // namespace Model::Physics::Verlet_integration
