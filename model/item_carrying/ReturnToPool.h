#pragma once

namespace Model::ItemCarrying {

class CarryableItem;

// Gives an item instance back to the pool it came from through its PrefabInstance; an item without one has
// no way back and is reported as the PrefabInstance reports a missing pool.
void ReturnToPool(CarryableItem& item);

} // namespace Model::ItemCarrying
