#pragma once

#include <string>
#include <string_view>

namespace Engine {

// The analytics configuration. The developer key is never built into the code: it comes from the
// environment variable GRAVEKEEPER_ANALYTICS_KEY or from whoever builds the settings.
struct AnalyticsSettings {
    static constexpr std::string_view KeyVariable = "GRAVEKEEPER_ANALYTICS_KEY";

    std::string developerKey;

    bool HasDeveloperKey() const { return !developerKey.empty(); }
    // The service's keys are 22 letters and digits.
    static bool IsWellFormedKey(std::string_view key);

    // Logs whether a key was found, and an error for a malformed one; never the key itself.
    static AnalyticsSettings FromEnvironment();
};

} // namespace Engine
