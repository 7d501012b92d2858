#include "gameplay/level/DropStackAction.h"

#include "engine/scene/Node.h"
#include "model/item_carrying/DynamicStackManager.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemStack.h"

namespace Gameplay {

bool DropStackAction::Drop()
{
    auto* target = manager.Get();
    auto* dropper = carrier.Get();
    if (!target || !dropper || !dropper->Stack().HasItems())
        return false;
    Engine::Node& node = dropper->GetNode();
    target->SpawnStack(node.Position() + node.Rotation() * offset, dropper);
    ++drops;
    OnDropped.Raise();
    return true;
}

} // namespace Gameplay
