#pragma once

#include "engine/services/IAnalyticsSdk.h"

#include <string>
#include <vector>

namespace Engine {

// Stands in for the analytics service: records what the game calls and writes a line a developer can read.
// It sends nothing anywhere and never reports attribution data.
class LocalAnalyticsSdk final : public IAnalyticsSdk {
public:
    void SetDebugMode(bool enabled) override;
    void Initialize(std::string_view developerKey, std::string_view applicationId,
                    IAnalyticsCallbacks* callbacks) override;
    void Start() override;

    // "SetDebugMode false", "Initialize", "Start", in call order; the key stays out of it.
    const std::vector<std::string>& Calls() const { return calls; }
    bool DebugMode() const { return debugMode; }
    const std::string& DeveloperKey() const { return developerKey; }
    const std::string& ApplicationId() const { return applicationId; }
    IAnalyticsCallbacks* Callbacks() const { return callbacks; }
    bool Initialized() const { return initialized; }
    bool Started() const { return started; }

private:
    std::vector<std::string> calls;
    std::string developerKey;
    std::string applicationId;
    IAnalyticsCallbacks* callbacks = nullptr;
    bool debugMode = false;
    bool initialized = false;
    bool started = false;
};

} // namespace Engine
