#pragma once

#include "engine/core/Value.h"

#include <string>
#include <vector>

namespace Engine {

// Calls the operation of that name, registered with ComponentRegistry, on the components of the animator's
// node when the state's time passes `time` (seconds into the state). An empty argument calls it without one.
struct AnimationEvent {
    float time = 0;
    std::string operation;
    Value argument;
};

struct AnimationState {
    std::string name;
    float length = 1; // seconds
    bool loop = false;
    std::vector<AnimationEvent> events;
    // A state that plays through goes on to this one when it ends; empty: it stays on its last moment.
    std::string next;
};

} // namespace Engine
