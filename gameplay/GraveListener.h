#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"

namespace Gameplay {

// Reacts to an item arriving in a grave's slot: one scene event at once, another _timer seconds later.
class GraveListener : public Engine::Component {
public:
    Engine::Ref<Model::ItemCarrying::CarryableItemSlot> _slot;
    Engine::Event<> _onCorpsePlaced;
    float _timer = 0;
    Engine::Event<> _onTimerEnds;

    // Subscribed while active, so that a node activated again does not react twice to one arrival.
    void OnActivation() override;
    void OnDeactivation() override;

private:
    void OnItemPlaced(Model::ItemCarrying::CarryableItem& item);
    Engine::Routine WaitingRoutine();

    // The slot subscribed to, which _slot may no longer name when the subscription ends.
    Engine::Ref<Model::ItemCarrying::CarryableItemSlot> subscribed;
};

} // namespace Gameplay
