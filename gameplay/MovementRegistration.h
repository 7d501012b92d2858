#pragma once

namespace Gameplay {

// Declares the movement and camera components to the component registry; none has an operation called by name.
void RegisterMovementComponents();

} // namespace Gameplay
