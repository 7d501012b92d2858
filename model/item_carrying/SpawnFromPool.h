#pragma once

#include "model/item_carrying/ECarryable.h"

class PoolingSystem;

namespace Engine {
class Node;
}

namespace Model::Prefab_management::Abstract {
class IPrefabInstancePool;
}

namespace Model::ItemCarrying {

class CarryableItem;

// The pool of an item type; every type the scene uses must have one.
Prefab_management::Abstract::IPrefabInstancePool& PoolFor(const PoolingSystem& poolingSystem, ECarryable itemType,
                                                          const char* tag);
// The item component of a pool's template, for asking places whether they take the type.
CarryableItem& TemplateItemOf(Prefab_management::Abstract::IPrefabInstancePool& pool, const char* tag);
// A fresh instance's item, under parent.
CarryableItem& TakeItem(Prefab_management::Abstract::IPrefabInstancePool& pool, Engine::Node& parent,
                        const char* tag);

} // namespace Model::ItemCarrying
