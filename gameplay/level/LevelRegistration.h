#pragma once

namespace Engine {
class Container;
}

namespace Gameplay {

// The components this level adds to the game's own: drops, grave fillers, spawners of corpses and zombies,
// the zombie's blow and the autopilot.
void RegisterLevelComponents();
void DeclareLevelInjections(Engine::Container& container);

} // namespace Gameplay
