#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "model/physics/verlet/VerletConnection.h"

namespace Model::Physics::Verlet_integration {

// Turns B's node to face from B towards A.
class VerletLookTowardsConstraint : public Engine::Component {
public:
    Engine::Ref<VerletConnection> Connection;
};

} // namespace Model::Physics::Verlet_integration
