#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace Gameplay {

// Walks a body after a target at the body's own height and stops short of it.
class FollowTransform : public Engine::Component {
public:
    Engine::Ref<Engine::Node> _target;
    Engine::Ref<Engine::Node> _body;
    float _moveSpeed = 1.0f;
    // The body stops when it is this near its goal or nearer.
    float _distanceToStop = 0.5f;
    // The body's footprint against the scene's solids, along which it slides; 0 goes through them.
    float _bodyRadius = 0;

    void EveryPhysicsStep() override;
};

} // namespace Gameplay
