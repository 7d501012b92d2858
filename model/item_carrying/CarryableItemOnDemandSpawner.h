#pragma once

#include "engine/core/Ref.h"
#include "engine/inject/Inject.h"
#include "engine/scene/Component.h"
#include "model/item_carrying/ECarryable.h"

#include <vector>

class PoolingSystem;

namespace Model::ItemCarrying {

class CarryableItemSlot;

// Puts one item of a requested type into the first free recipient that takes it.
class CarryableItemOnDemandSpawner : public Engine::Component {
public:
    // Setting, set by the scene data.
    std::vector<Engine::Ref<CarryableItemSlot>> recepients;

    // Filled by the dependency container.
    Engine::Inject<PoolingSystem> poolingSystem;

    // Takes nothing from the pool when no recipient is free and takes the type.
    void Spawn(ECarryable itemType);
};

} // namespace Model::ItemCarrying
