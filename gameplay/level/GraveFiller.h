#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Model::ItemCarrying {
class CarryableItem;
class CarryableItemDump;
class CarryableItemOnDemandSpawner;
} // namespace Model::ItemCarrying

namespace Gameplay {

// Shows a grave taking what it was given: for every item the dump takes in, a fresh one of the same type
// drops into the grave's own slot, whose wrapper or listener finishes the burial.
class GraveFiller : public Engine::Component {
public:
    Engine::Ref<Model::ItemCarrying::CarryableItemDump> dump;
    Engine::Ref<Model::ItemCarrying::CarryableItemOnDemandSpawner> spawner;

    void OnStart() override;
    void OnDestruction() override;

private:
    void OnItemDumped(Model::ItemCarrying::CarryableItem& item);
    Engine::Ref<Model::ItemCarrying::CarryableItemDump> subscribed;
};

} // namespace Gameplay
