/*
 * Maps each easing to the tweeny function, run from 0 to 1; OutQuad at 0.5 gives 0.75.
 */
#include "engine/tween/Easing.h"

#include <cstdint> // tweeny uses uint32_t without including it
#include <tweeny/tweeny.h>

namespace Engine {

float Ease(EEase ease, float t)
{
    switch (ease) {
    case EEase::Linear:
        return tweeny::easing::linear.run(t, 0.0f, 1.0f);
    case EEase::OutQuad:
        return tweeny::easing::quadraticOut.run(t, 0.0f, 1.0f);
    case EEase::OutBack:
        return tweeny::easing::backOut.run(t, 0.0f, 1.0f);
    case EEase::InBack:
        return tweeny::easing::backIn.run(t, 0.0f, 1.0f);
    }
    // Reached only by a value outside the enumerators, which then moves linearly.
    return t;
}

} // namespace Engine
