#pragma once

namespace Gameplay {

// Declares the shooter's and the zombies' components, their designer-set fields and the operations that scene
// events, animation events and delayed calls call by name.
void RegisterCombatComponents();

} // namespace Gameplay
