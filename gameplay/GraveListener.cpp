/*
 * Links a slot's item-placed event to two scene events: the handler raises the first at once and
 * starts a routine that raises the second after a wait. The link lasts from activation to
 * deactivation.
 */
#include "gameplay/GraveListener.h"

#include "engine/core/Log.h"

namespace Gameplay {

void GraveListener::OnActivation()
{
    subscribed = _slot;
    if (auto* slot = subscribed.Get())
        slot->OnItemPlaced().Add<&GraveListener::OnItemPlaced>(this);
}

void GraveListener::OnDeactivation()
{
    if (auto* slot = subscribed.Get())
        slot->OnItemPlaced().Remove<&GraveListener::OnItemPlaced>(this);
    subscribed.Reset();
}

// Any item counts, whatever its type.
void GraveListener::OnItemPlaced(Model::ItemCarrying::CarryableItem& /*item*/)
{
    _onCorpsePlaced.Raise();
    // Arrivals do not cancel each other's wait: two items within _timer seconds raise _onTimerEnds
    // twice.
    StartRoutine(WaitingRoutine());
    Engine::Log::Info("corpse placed");
}

Engine::Routine GraveListener::WaitingRoutine()
{
    Engine::Log::Info("coroutine started");
    co_await Engine::WaitSeconds{_timer};
    _onTimerEnds.Raise();
}

} // namespace Gameplay
