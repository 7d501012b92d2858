/*
 * Does two separate jobs: it describes the reaction and start-up types to the component registry,
 * and it tells the dependency container which members of MainBootstrapper to fill. The first
 * covers what scene data and calls by name reach, the second the outside services, which have no
 * registry keys.
 */
#include "gameplay/SceneReactionRegistration.h"

#include "engine/inject/Container.h"
#include "engine/scene/ComponentRegistry.h"
#include "gameplay/DisableChild.h"
#include "gameplay/EnableAnimLayer.h"
#include "gameplay/GraveListener.h"
#include "gameplay/MainBootstrapper.h"
#include "gameplay/PlayerDamage.h"
#include "gameplay/WagonListener.h"

namespace Gameplay {

void RegisterSceneReactionComponents()
{
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<PlayerDamage>()
        .Field("slider", &PlayerDamage::slider)
        .Field("damage", &PlayerDamage::damage)
        .Operation("ReceiveDamage", &PlayerDamage::ReceiveDamage);
    registry.Register<EnableAnimLayer>()
        .Operation("EnableLayer", &EnableAnimLayer::EnableLayer)
        .Operation("DisableLayer", &EnableAnimLayer::DisableLayer);
    registry.Register<GraveListener>()
        .Field("_slot", &GraveListener::_slot)
        .Field("_onCorpsePlaced", &GraveListener::_onCorpsePlaced)
        .Field("_timer", &GraveListener::_timer)
        .Field("_onTimerEnds", &GraveListener::_onTimerEnds);
    registry.Register<WagonListener>();
    // DisableChildObject needs its key although DisableWithTimer is in the same class, because the
    // delayed call reaches it through kDisableChildObject.
    registry.Register<DisableChild>()
        .Operation("DisableWithTimer", &DisableChild::DisableWithTimer)
        .Operation("DisableChildObject", &DisableChild::DisableChildObject);
    registry.Register<MainBootstrapper>();
}

void DeclareStartUpInjections(Engine::Container& container)
{
    // MainBootstrapper tests both services for null, so one that is absent skips only its own
    // start-up.
    container.Declare(&MainBootstrapper::socialSdk, "socialSdk");
    container.Declare(&MainBootstrapper::analyticsSdk, "analyticsSdk");
    container.Declare(&MainBootstrapper::analyticsSettings, "analyticsSettings");
}

} // namespace Gameplay
