#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Engine {

// What the attribution-analytics service reports back. Every handler does nothing unless overridden.
class IAnalyticsCallbacks {
public:
    virtual ~IAnalyticsCallbacks() = default;
    virtual void OnAttributionData(const std::map<std::string, std::string>& /*data*/) {}
    virtual void OnAttributionFailure(std::string_view /*error*/) {}
};

// The attribution-analytics service, as the game calls it at start-up: debug mode, initialise, start.
class IAnalyticsSdk {
public:
    virtual ~IAnalyticsSdk() = default;
    virtual void SetDebugMode(bool enabled) = 0;
    // The developer key identifies the game to the service; it comes from configuration and is a secret of
    // the studio: implementations never write it to a log.
    virtual void Initialize(std::string_view developerKey, std::string_view applicationId,
                            IAnalyticsCallbacks* callbacks) = 0;
    virtual void Start() = 0;
};

} // namespace Engine
