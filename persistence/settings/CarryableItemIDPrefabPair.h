#pragma once

#include "engine/scene/ObjectTemplate.h"
#include "model/item_carrying/ECarryable.h"

namespace Persistence::Settings {

// One row of the item settings: an item type and the template of its instances.
struct CarryableItemIDPrefabPair {
    Model::ItemCarrying::ECarryable Key = Model::ItemCarrying::ECarryable::Corpse;
    Engine::ObjectTemplate Prefab;
};

} // namespace Persistence::Settings
