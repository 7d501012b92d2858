#pragma once

namespace Gameplay {

// Declares every component of the game to the component registry: its name and the operations that scene
// events, animation events and delayed calls call by name. Safe to call more than once.
void RegisterGameComponents();

} // namespace Gameplay
