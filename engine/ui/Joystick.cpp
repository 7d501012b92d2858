/*
 * Scales long deflections back to the unit circle: (3, 4) becomes (0.6, 0.8).
 */
#include "engine/ui/Joystick.h"

#include <glm/geometric.hpp>

namespace Engine {

void Joystick::SetInput(Vec2 deflection)
{
    const float length = glm::length(deflection);
    direction = length > 1 ? deflection / length : deflection;
}

} // namespace Engine
