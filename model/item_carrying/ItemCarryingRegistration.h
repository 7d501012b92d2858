#pragma once

namespace Engine {
class Container;
}

namespace Model::ItemCarrying {

// Declares the item-carrying components and the operations that scene events call by name.
void RegisterItemCarryingComponents();
// Names the fields of item-carrying components that the dependency container fills.
void DeclareItemCarryingInjections(Engine::Container& container);

} // namespace Model::ItemCarrying
