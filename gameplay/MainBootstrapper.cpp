#include "gameplay/MainBootstrapper.h"

namespace Gameplay {

void MainBootstrapper::OnCreation()
{
    SocialSdkInitialize();
    AnalyticsSdkInit();
}

void MainBootstrapper::OnApplicationPause(bool paused)
{
    if (!paused)
        SocialSdkInitialize();
}

// A missing service has been reported by the container already; start-up goes on without it.
void MainBootstrapper::SocialSdkInitialize()
{
    Engine::ISocialSdk* sdk = socialSdk.Get();
    if (!sdk)
        return;
    if (sdk->IsInitialized()) {
        sdk->ActivateApp();
        return;
    }
    // The completion may come after this component is gone: it holds the service, not the component.
    sdk->Initialize([sdk] { sdk->ActivateApp(); });
}

void MainBootstrapper::AnalyticsSdkInit()
{
    Engine::IAnalyticsSdk* sdk = analyticsSdk.Get();
    if (!sdk)
        return;
    const Engine::AnalyticsSettings* settings = analyticsSettings.Get();
    sdk->SetDebugMode(false);
    sdk->Initialize(settings ? std::string_view(settings->developerKey) : std::string_view(), "", this);
    sdk->Start();
}

} // namespace Gameplay
