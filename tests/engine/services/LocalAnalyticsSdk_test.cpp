/*
 * Drives the local analytics SDK directly and checks what it records and logs. One test follows
 * the normal order, SetDebugMode, Initialize, Start; the other reverses it and passes no key.
 */
#include "engine/core/Log.h"
#include "engine/services/LocalAnalyticsSdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Engine::LocalAnalyticsSdk;
using Engine::ScopedLogCapture;

namespace {
// Overrides nothing, since the test only compares its address.
struct Receiver final : Engine::IAnalyticsCallbacks {};
constexpr const char* kKey = "Q7mZp2Lx9Vt4Rk8Ns3Wd6H";
} // namespace

TEST(LocalAnalyticsSdk, RecordsTheStartUpCallsWithoutLoggingTheKey)
{
    ScopedLogCapture log;
    LocalAnalyticsSdk sdk;
    Receiver receiver;

    sdk.SetDebugMode(false);
    sdk.Initialize(kKey, "", &receiver);
    sdk.Start();

    // The recorded entry for Initialize carries no arguments, so the key stays out of the call
    // list too.
    EXPECT_EQ(sdk.Calls(), (std::vector<std::string>{"SetDebugMode false", "Initialize", "Start"}));
    EXPECT_EQ(sdk.DeveloperKey(), kKey);
    EXPECT_EQ(sdk.ApplicationId(), "");
    EXPECT_EQ(sdk.Callbacks(), &receiver);
    EXPECT_TRUE(sdk.Started());
    EXPECT_EQ(log.Infos(),
              (std::vector<std::string>{"analytics sdk initialised, developer key set", "analytics sdk started"}));
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
}

TEST(LocalAnalyticsSdk, SaysSoWithoutAKeyAndWhenStartedTooEarly)
{
    ScopedLogCapture log;
    LocalAnalyticsSdk sdk;
    // Starting too early logs an error but still goes through: the started message appears, ahead
    // of the one from Initialize.
    sdk.Start();
    sdk.Initialize("", "", nullptr);

    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"[LocalAnalyticsSdk] Start was called before Initialize"}));
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{"analytics sdk started",
                                                     "analytics sdk initialised without a developer key"}));
}
