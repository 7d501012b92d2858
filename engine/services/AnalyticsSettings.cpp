/*
 * Reads the analytics developer key from the environment and logs whether it was found and well
 * formed, without printing it.
 */
#include "engine/services/AnalyticsSettings.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace Engine {

bool AnalyticsSettings::IsWellFormedKey(std::string_view key)
{
    // The lambda takes unsigned char because isalnum is undefined for negative char values.
    return key.size() == 22 &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

AnalyticsSettings AnalyticsSettings::FromEnvironment()
{
    AnalyticsSettings settings;
    const std::string variable(KeyVariable);
    // getenv gives null for an unset variable; one set to an empty string also ends up as no key
    // below.
    if (const char* value = std::getenv(variable.c_str()))
        settings.developerKey = value;
    if (!settings.HasDeveloperKey()) {
        Log::Info("analytics developer key not set (" + variable + ")");
        return settings;
    }
    Log::Info("analytics developer key set from " + variable);
    // Passed on all the same: the service, not the game, decides what it accepts.
    if (!IsWellFormedKey(settings.developerKey))
        Log::Error("[AnalyticsSettings] " + variable + " is not 22 letters and digits; check the key");
    return settings;
}

} // namespace Engine
