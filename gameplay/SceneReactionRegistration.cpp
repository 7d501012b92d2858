#include "gameplay/SceneReactionRegistration.h"

#include "engine/inject/Container.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene_data/FieldCodec.h"
#include "gameplay/EnableAnimLayer.h"
#include "gameplay/MainBootstrapper.h"
#include "gameplay/PlayerDamage.h"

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
    registry.Register<MainBootstrapper>();
}

void DeclareStartUpInjections(Engine::Container& container)
{
    container.Declare(&MainBootstrapper::socialSdk, "socialSdk");
    container.Declare(&MainBootstrapper::analyticsSdk, "analyticsSdk");
    container.Declare(&MainBootstrapper::analyticsSettings, "analyticsSettings");
}

} // namespace Gameplay
