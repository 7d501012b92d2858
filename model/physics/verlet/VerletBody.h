#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace Model::Physics::Verlet_integration {

// A point mass in the horizontal plane: position (x, y) stands for the world position (x, DefaultY, y).
class VerletBody : public Engine::Component {
public:
    // Rewritten by slot spacing at any time; the next step places a free body's node at it.
    float DefaultY = 0;
    Engine::Vec2 CurrentPosition{0};
    // Saved after locked bodies are refreshed and before inertia and constraints.
    Engine::Vec2 LastPosition{0};
    Engine::Vec2 LocomotionVector{0};

    // Designer-set. A locked body follows its node; the solver never writes that node's position.
    bool Locked = false;
    bool ApplyInertia = true;

    void OnCreation() override;
};

} // namespace Model::Physics::Verlet_integration
