#pragma once

#include "engine/core/Ref.h"
#include "engine/inject/Inject.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"
#include "model/item_carrying/ECarryable.h"

#include <string_view>

class PoolingSystem;

namespace Gameplay {

// The node corpses lie under when their spawner names none; a yard of a larger level has one of its own.
inline constexpr std::string_view kLooseItemsNode = "LooseItems";

// A killed zombie leaves a corpse on the ground for the gravekeeper to carry, then its body goes.
class CorpseDrop : public Engine::Component {
public:
    Model::ItemCarrying::ECarryable itemType = Model::ItemCarrying::ECarryable::Corpse;
    float removeAfter = 1.5f;
    // Where the corpse lies, given by the zombie's spawner; empty: the scene's "LooseItems" node.
    Engine::Ref<Engine::Node> looseItems;

    // Filled by the dependency container.
    Engine::Inject<PoolingSystem> poolingSystem;

    void Drop();

private:
    Engine::Routine RemoveLater();
    bool dropped = false;
};

} // namespace Gameplay
