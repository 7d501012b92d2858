/*
 * Records each analytics call in order and keeps the arguments for inspection, logging only
 * whether a key was given.
 */
#include "engine/services/LocalAnalyticsSdk.h"

#include "engine/core/Log.h"

namespace Engine {

void LocalAnalyticsSdk::SetDebugMode(bool enabled)
{
    calls.push_back(enabled ? "SetDebugMode true" : "SetDebugMode false");
    debugMode = enabled;
}

void LocalAnalyticsSdk::Initialize(std::string_view key, std::string_view appId, IAnalyticsCallbacks* receiver)
{
    calls.push_back("Initialize");
    // Copies the text, so the caller's views may end after this call; the callbacks pointer is
    // kept without ownership.
    developerKey = key;
    applicationId = appId;
    callbacks = receiver;
    initialized = true;
    Log::Info(key.empty() ? "analytics sdk initialised without a developer key"
                          : "analytics sdk initialised, developer key set");
}

void LocalAnalyticsSdk::Start()
{
    calls.push_back("Start");
    // Starting too early is only logged; started still becomes true.
    if (!initialized)
        Log::Error("[LocalAnalyticsSdk] Start was called before Initialize");
    started = true;
    Log::Info("analytics sdk started");
}

} // namespace Engine
