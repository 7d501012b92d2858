/*
 * Checks the local social SDK in both its modes: completing inside Initialize, or holding
 * callbacks until CompleteInitialization is called. Activations are counted and logged, and one
 * made too early is reported as an error.
 */
#include "engine/core/Log.h"
#include "engine/services/LocalSocialSdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Engine::LocalSocialSdk;
using Engine::ScopedLogCapture;

TEST(LocalSocialSdk, CompletesAtOnceAndRecordsActivations)
{
    ScopedLogCapture log;
    LocalSocialSdk sdk;
    // The callback runs inside Initialize and activates the app at once. With no error logged, the
    // SDK must already count as initialised by then, and Initialize must be recorded before the
    // callback runs.
    sdk.Initialize([&] { sdk.ActivateApp(); });
    EXPECT_TRUE(sdk.IsInitialized());
    sdk.ActivateApp();

    EXPECT_EQ(sdk.Calls(), (std::vector<std::string>{"Initialize", "ActivateApp", "ActivateApp"}));
    EXPECT_EQ(sdk.Activations(), 2);
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{"social sdk initialised", "social sdk recorded an app activation",
                                                     "social sdk recorded an app activation"}));
    EXPECT_TRUE(log.Errors().empty());
}

TEST(LocalSocialSdk, DeferredCompletionRunsEveryWaitingCallbackOnce)
{
    ScopedLogCapture log;
    LocalSocialSdk sdk(/*completesAtOnce=*/false);
    std::vector<std::string> order;
    sdk.Initialize([&] { order.push_back("first"); });
    sdk.Initialize([&] { order.push_back("second"); });
    EXPECT_FALSE(sdk.IsInitialized());
    EXPECT_TRUE(order.empty());

    sdk.CompleteInitialization();
    // The second completion finds nothing waiting, so neither callback runs again.
    sdk.CompleteInitialization();

    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(sdk.PendingCallbacks(), 0u);
}

TEST(LocalSocialSdk, ActivatingBeforeInitialisationIsReported)
{
    ScopedLogCapture log;
    LocalSocialSdk sdk(false);
    sdk.ActivateApp();
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"[LocalSocialSdk] ActivateApp was called before the sdk was initialised"}));
}
