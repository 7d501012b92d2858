#include "gameplay/level/DropStackAction.h"

#include "engine/physics/SolidWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "model/item_carrying/DynamicStackManager.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemStack.h"

namespace Gameplay {

// Against a fence the usual spot may lie beyond it, where nobody could reach the stack again: the other side, then
// in front, then the spot pushed back inside.
Engine::Vec3 DropStackAction::Spot(Engine::Vec3 position, Engine::Quat rotation) const
{
    const Engine::Vec3 usual = position + rotation * offset;
    const auto* solids = GetScene().FindSystem<Engine::SolidWorld>();
    if (!solids || solids->SolidCount() == 0)
        return usual;
    const Engine::Vec3 tries[] = {offset, {-offset.x, offset.y, offset.z}, {offset.x, offset.y, -offset.z},
                                  {-offset.x, offset.y, -offset.z}};
    for (const Engine::Vec3& along : tries) {
        const Engine::Vec3 spot = position + rotation * along;
        if (Engine::Math::Distance(solids->Move(position, spot, kStackRadius), spot) < 1e-3f)
            return spot;
    }
    return solids->Move(position, usual, kStackRadius);
}

bool DropStackAction::Drop()
{
    auto* target = manager.Get();
    auto* dropper = carrier.Get();
    if (!target || !dropper || !dropper->Stack().HasItems())
        return false;
    Engine::Node& node = dropper->GetNode();
    target->SpawnStack(Spot(node.Position(), node.Rotation()), dropper);
    ++drops;
    OnDropped.Raise();
    return true;
}

} // namespace Gameplay
