#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "model/physics/verlet/VerletConnection.h"

namespace Model::Physics::Verlet_integration {

class VerletFixedDistanceConstraint : public Engine::Component {
public:
    Engine::Ref<VerletConnection> Connection;
    // Replaced on creation by the horizontal distance between the two bodies' nodes.
    float TargetDistance = 0;

    void OnCreation() override;
};

} // namespace Model::Physics::Verlet_integration
