#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "model/physics/verlet/VerletBody.h"

namespace Model::Physics::Verlet_integration {

// A directed pair: every constraint measures from A to B.
class VerletConnection : public Engine::Component {
public:
    Engine::Ref<VerletBody> BodyA;
    Engine::Ref<VerletBody> BodyB;
};

} // namespace Model::Physics::Verlet_integration
