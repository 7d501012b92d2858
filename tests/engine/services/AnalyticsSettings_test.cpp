/*
 * Runs the settings reader against four states of one environment variable: a well-formed key, a
 * malformed one, an empty one and none. Each case sets the variable, starts a fresh log capture,
 * reads the settings and compares the key and the logged messages. A guard object puts the
 * variable back at the end.
 */
#include "engine/core/Log.h"
#include "engine/services/AnalyticsSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using Engine::AnalyticsSettings;
using Engine::ScopedLogCapture;

namespace {

// Restores the variable as it was before the test.
class KeyVariable {
public:
    KeyVariable()
    {
        // The value is copied because a later setenv may invalidate the pointer from getenv. An
        // empty optional means the variable was unset, which differs from set but empty.
        if (const char* value = std::getenv(name))
            saved = value;
    }
    ~KeyVariable()
    {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }
    // A copy would restore the variable a second time.
    KeyVariable(const KeyVariable&) = delete;
    KeyVariable& operator=(const KeyVariable&) = delete;

    void Set(const char* value) { value ? setenv(name, value, 1) : unsetenv(name); }

private:
    static constexpr const char* name = "GRAVEKEEPER_ANALYTICS_KEY";
    std::optional<std::string> saved;
};

} // namespace

TEST(AnalyticsSettings, ReadsTheKeyFromTheEnvironmentAndNeverLogsIt)
{
    struct Case {
        const char* value; // null: unset
        std::vector<std::string> infos;
        std::vector<std::string> errors;
    };
    // A malformed key is still kept and reported as set; the error comes on top.
    const Case cases[] = {
        {"Q7mZp2Lx9Vt4Rk8Ns3Wd6H", {"analytics developer key set from GRAVEKEEPER_ANALYTICS_KEY"}, {}},
        {"short-key!", {"analytics developer key set from GRAVEKEEPER_ANALYTICS_KEY"},
         {"[AnalyticsSettings] GRAVEKEEPER_ANALYTICS_KEY is not 22 letters and digits; check the key"}},
        {"", {"analytics developer key not set (GRAVEKEEPER_ANALYTICS_KEY)"}, {}},
        {nullptr, {"analytics developer key not set (GRAVEKEEPER_ANALYTICS_KEY)"}, {}},
    };
    KeyVariable variable;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        variable.Set(c.value);
        ScopedLogCapture log;

        const AnalyticsSettings settings = AnalyticsSettings::FromEnvironment();

        EXPECT_EQ(settings.developerKey, c.value ? c.value : "");
        EXPECT_EQ(log.Infos(), c.infos);
        EXPECT_EQ(log.Errors(), c.errors);
        // An empty string is found at position 0 of any text, so the search makes sense only for a
        // real key.
        if (c.value && *c.value) {
            for (const auto& line : log.Lines())
                EXPECT_EQ(line.text.find(c.value), std::string::npos) << line.text;
        }
    }
}
