#pragma once

namespace Model::ItemCarrying {

// Declares the item-carrying components and the operations that scene events call by name.
void RegisterItemCarryingComponents();

} // namespace Model::ItemCarrying
