#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"
#include "model/item_carrying/ECarryable.h"

#include <cstdint>
#include <deque>

namespace Model::ItemCarrying {
class CarryableItem;
class CarryableItemDump;
class CarryableItemOnDemandSpawner;
} // namespace Model::ItemCarrying

namespace Gameplay {

// Shows a grave taking what it was given: for every item the dump takes in, a fresh one of the same type
// drops into the grave's own slot, whose wrapper or listener finishes the burial; they take their turns, as
// the dump takes them faster than the slot empties. A full grave is dug afresh after a while, so that the
// graveyard keeps taking the dead.
class GraveFiller : public Engine::Component {
public:
    Engine::Ref<Model::ItemCarrying::CarryableItemDump> dump;
    Engine::Ref<Model::ItemCarrying::CarryableItemOnDemandSpawner> spawner;
    // Seconds a full grave stays full before it takes `capacity` more; 0 keeps it full.
    float reopenAfter = 0;
    std::int32_t capacity = 0;

    void OnStart() override;
    void EveryFrame() override;
    void OnDestruction() override;

private:
    void OnItemDumped(Model::ItemCarrying::CarryableItem& item);
    void OnFull();
    Engine::Routine Reopen();
    void SpawnWaiting();
    Engine::Ref<Model::ItemCarrying::CarryableItemDump> subscribed;
    std::deque<Model::ItemCarrying::ECarryable> waiting;
};

} // namespace Gameplay
