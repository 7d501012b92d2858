#pragma once

namespace Gameplay {

// Declares the movement and camera components to the component registry; with their designer-set fields;
// none has an operation called by name.
void RegisterMovementComponents();

} // namespace Gameplay
