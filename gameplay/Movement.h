#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/IJoystick.h"

namespace Gameplay {

// Walks a body along the joystick's direction at a constant speed: screen right is world +x, screen up world +z.
// Solids stop the body's way in and leave it the way along them.
class Movement : public Engine::Component {
public:
    Engine::Ref<Engine::IJoystick> _joystick;
    Engine::Ref<Engine::Node> _body;
    float _moveSpeed = 1.0f;
    // Deflections of this length or less do not move the body.
    float _distanceToStop = 0.05f;
    // The body's footprint against the scene's solids, along which it slides; 0 walks through them.
    float _bodyRadius = 0.4f;

    void EveryPhysicsStep() override;
};

} // namespace Gameplay
