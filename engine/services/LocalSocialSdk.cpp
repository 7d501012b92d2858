/*
 * Completes initialisation within the process: Initialize queues its callback, and
 * CompleteInitialization sets the flag and drains the queue, either from inside Initialize or when
 * called later.
 */
#include "engine/services/LocalSocialSdk.h"

#include "engine/core/Log.h"

#include <utility>

namespace Engine {

void LocalSocialSdk::Initialize(std::function<void()> onInitialized, std::function<void(bool)> /*onHideGame*/,
                                std::string_view /*authResponse*/)
{
    calls.push_back("Initialize");
    if (onInitialized)
        pending.push_back(std::move(onInitialized));
    if (completesAtOnce)
        CompleteInitialization();
}

void LocalSocialSdk::CompleteInitialization()
{
    if (!initialized)
        Log::Info("social sdk initialised");
    // Set before the callbacks run, so that one asking IsInitialized or calling ActivateApp
    // already finds the sdk ready.
    initialized = true;
    // Taken out first, so that a callback calling Initialize again is not run twice.
    std::vector<std::function<void()>> ready = std::exchange(pending, {});
    for (auto& callback : ready)
        callback();
}

void LocalSocialSdk::ActivateApp()
{
    calls.push_back("ActivateApp");
    // An early call is logged as an error yet still counted.
    if (!initialized)
        Log::Error("[LocalSocialSdk] ActivateApp was called before the sdk was initialised");
    ++activations;
    Log::Info("social sdk recorded an app activation");
}

} // namespace Engine
