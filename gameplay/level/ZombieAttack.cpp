/*
 * Passes a blow to the PlayerDamage at or above the node that the zombie's MoveTransform is
 * heading for at that moment; without a target nothing happens.
 */
#include "gameplay/level/ZombieAttack.h"

#include "engine/scene/Node.h"
#include "gameplay/MoveTransform.h"
#include "gameplay/PlayerDamage.h"

namespace Gameplay {

void ZombieAttack::Hit()
{
    auto* walker = GetNode().GetComponentInParent<MoveTransform>();
    Engine::Node* target = walker ? walker->target.Get() : nullptr;
    if (!target)
        return;
    if (auto* damage = target->GetComponentInParent<PlayerDamage>())
        damage->ReceiveDamage();
}

} // namespace Gameplay
