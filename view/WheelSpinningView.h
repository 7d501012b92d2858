#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "view/EAxis.h"

namespace View {

// Rolls a wheel by the distance a node travels along another node's forward axis: forward one way, backward
// the other, sideways not at all.
class WheelSpinningView : public Engine::Component {
public:
    Engine::Ref<Engine::Node> wheelTransform;
    Engine::Ref<Engine::Node> distanceLocatorTransform;
    Engine::Ref<Engine::Node> forwardTransform;
    // World units; must be greater than 0.
    float wheelRadius = 0;
    EAxis axis = EAxis::X;
    bool reverse = false;

    void OnCreation() override;
    void EveryFrame() override;

private:
    Engine::Vec3 lastPosition{0};
    float circumference = 0;
};

} // namespace View
