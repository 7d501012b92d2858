#pragma once

#include "engine/scene/Component.h"

namespace Gameplay {

// Hides, after a delay, the first active carryable item below its node; animation events call it.
class DisableChild : public Engine::Component {
public:
    static constexpr float kDelaySeconds = 1.5f;
    // What DisableWithTimer calls later.
    static inline constinit Engine::OperationRef<DisableChild> kDisableChildObject{"DisableChildObject"};

    // Each call schedules its own DisableChildObject.
    void DisableWithTimer();
    void DisableChildObject();
};

} // namespace Gameplay
