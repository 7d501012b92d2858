/*
 * Checks the start-up component that brings up a social and an analytics service injected by a
 * container. Creating the component initialises both, and resuming the application records another
 * activation with the social service only. The local services keep a list of the calls they
 * received, which the tests compare in order. The slow variant holds back the social service's
 * completion, so that resuming or destroying the component can happen in between.
 */
#include "gameplay/MainBootstrapper.h"

#include "engine/core/Log.h"
#include "engine/inject/Container.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/LocalAnalyticsSdk.h"
#include "engine/services/LocalSocialSdk.h"
#include "gameplay/SceneReactionRegistration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

constexpr const char* kKey = "Ab3dE5gH7jK9mN1pQ2sT4v";

struct MainBootstrapperTest : testing::Test {
    // With false, the social service keeps its initialisation callbacks until
    // CompleteInitialization is called.
    explicit MainBootstrapperTest(bool socialCompletesAtOnce = true) : social(socialCompletesAtOnce)
    {
        scene.SetRethrowExceptions(true);
        settings.developerKey = kKey;
        container.Bind<Engine::ISocialSdk>(social);
        container.Bind<Engine::IAnalyticsSdk>(analytics);
        container.Bind<Engine::AnalyticsSettings>(settings);
        // Injections are declared and the container installed before a test creates the component,
        // which therefore finds its services on creation.
        Gameplay::DeclareStartUpInjections(container);
        container.Install(scene);
    }
    Gameplay::MainBootstrapper& Create()
    {
        return scene.CreateNode("Bootstrapper").AddComponent<Gameplay::MainBootstrapper>();
    }

    Engine::ScopedLogCapture log;
    Engine::LocalSocialSdk social;
    Engine::LocalAnalyticsSdk analytics;
    Engine::AnalyticsSettings settings;
    Engine::Container container;
    // Declared last, so it is destroyed first, while the services and the container its components
    // were given still exist.
    Engine::Scene scene;
};

// Exists so that TEST_F, which needs a default constructor, can select the delayed completion.
struct SlowSocialSdk : MainBootstrapperTest {
    SlowSocialSdk() : MainBootstrapperTest(false) {}
};

} // namespace

TEST_F(MainBootstrapperTest, CreationStartsBothServices)
{
    auto& bootstrapper = Create();
    EXPECT_THAT(social.Calls(), ElementsAre("Initialize", "ActivateApp"));
    // The order matters: debug mode is set before initialisation, and Start comes last.
    EXPECT_THAT(analytics.Calls(), ElementsAre("SetDebugMode false", "Initialize", "Start"));
    EXPECT_EQ(analytics.DeveloperKey(), kKey);
    EXPECT_EQ(analytics.ApplicationId(), "");
    EXPECT_EQ(analytics.Callbacks(), &bootstrapper);
    // The developer key must reach the service but never a log line, whatever its level.
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
}

TEST_F(MainBootstrapperTest, EveryResumeRecordsAnActivationAndPausingNothing)
{
    Create();
    scene.SetApplicationPaused(true);
    EXPECT_EQ(social.Activations(), 1);
    // Creation accounted for the first activation. The resume adds the second without another
    // Initialize, because the service is already initialised.
    scene.SetApplicationPaused(false);
    EXPECT_EQ(social.Activations(), 2);
    EXPECT_THAT(social.Calls(), ElementsAre("Initialize", "ActivateApp", "ActivateApp"));
    EXPECT_EQ(analytics.Calls().size(), 3u) << "analytics starts once per creation";
}

TEST_F(SlowSocialSdk, AResumeBeforeInitialisationAsksAgainAndEachCompletionActivates)
{
    Create();
    scene.SetApplicationPaused(false);
    // One request comes from creation and one from the resume. Completing runs both, hence two
    // activations and not one.
    EXPECT_EQ(social.PendingCallbacks(), 2u);
    EXPECT_EQ(social.Activations(), 0);
    social.CompleteInitialization();
    EXPECT_EQ(social.Activations(), 2);
}

TEST_F(SlowSocialSdk, ACompletionAfterTheComponentIsGoneStillActivates)
{
    // The callback outlives the component that asked for it, so it must not reach back into that
    // component when it runs.
    scene.DestroyImmediate(Create().GetNode());
    social.CompleteInitialization();
    EXPECT_EQ(social.Activations(), 1);
}

TEST(MainBootstrapperWithoutServices, MissingServicesAreReportedAndSkipped)
{
    Engine::ScopedLogCapture log;
    Engine::Scene scene;
    Engine::Container container;
    Gameplay::DeclareStartUpInjections(container);
    container.Install(scene);
    scene.CreateNode("Bootstrapper").AddComponent<Gameplay::MainBootstrapper>();
    // One error for each binding the fixture makes and this test leaves out: the social service,
    // the analytics service and the settings.
    EXPECT_EQ(log.Errors().size(), 3u);
}
