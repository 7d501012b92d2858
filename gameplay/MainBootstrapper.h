#pragma once

#include "engine/inject/Inject.h"
#include "engine/scene/Component.h"
#include "engine/services/AnalyticsSettings.h"
#include "engine/services/IAnalyticsSdk.h"
#include "engine/services/ISocialSdk.h"

namespace Gameplay {

// Starts the two outside services when the first scene is created, and records an app activation with the
// social service on creation and on every resume. It is the analytics service's callback receiver but handles
// none of its callbacks.
class MainBootstrapper : public Engine::Component, public Engine::IAnalyticsCallbacks {
public:
    // Filled by the dependency container (DeclareStartUpInjections).
    Engine::Inject<Engine::ISocialSdk> socialSdk;
    Engine::Inject<Engine::IAnalyticsSdk> analyticsSdk;
    Engine::Inject<Engine::AnalyticsSettings> analyticsSettings;

    void OnCreation() override;
    void OnApplicationPause(bool paused) override;

private:
    void SocialSdkInitialize();
    void AnalyticsSdkInit();
};

} // namespace Gameplay
