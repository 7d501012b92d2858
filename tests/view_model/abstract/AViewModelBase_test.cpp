/*
 * Tests the base of the view models: its lifecycle events, its lookups of observables and commands
 * by key, and the way holders are polled and released. ItemVM publishes a few holders and commands
 * and makes the protected methods callable, while a shared log records lifecycle calls and events
 * in the order they happen. Initialize fills the lists, Cleanup raises OnCleanedUp and then
 * empties them, and TearDown runs Cleanup on its way, so a view model can be initialized again
 * after either.
 */
#include "view_model/abstract/AViewModelBase.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "model/observable/ObservableProperty.h"
#include "support/RecordingViewModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using Model::Observable::IObjectObservableProperty;
using Model::Observable::IObservableProperty;
using Model::Observable::ObservableProperty;
using testing::ElementsAre;
using testing::IsEmpty;
using ViewModel::Abstract::CommandDelegate;
using ViewModel::Abstract::CommandWithArgsDelegate;
using Values = std::vector<Engine::Value>;

namespace Sample::ViewModels {

// Publishes its holders and commands in Initialize and releases them after the base Cleanup, as the game's
// view models do.
class ItemVM : public Testing::RecordingViewModel {
public:
    // Null before Initialize and again after Cleanup.
    std::unique_ptr<ObservableProperty<std::int32_t>> delayIndex;
    std::unique_ptr<ObservableProperty<bool>> carried;
    std::vector<std::string> commandLog;

    void Initialize() override
    {
        // A new holder for each use, starting at 3, so a pointer kept from an earlier use must not
        // be followed.
        delayIndex = std::make_unique<ObservableProperty<std::int32_t>>(3);
        carried = std::make_unique<ObservableProperty<bool>>(true);
        PublishObservable("Delay index", delayIndex.get());
        PublishObservable("Carried", carried.get());
        // A key may be published without a holder. Looking it up succeeds and gives null.
        PublishObservable("Nothing yet", nullptr);
        PublishCommand("Placed", CommandDelegate::Lambda(this, [this] { commandLog.push_back("placed"); }));
        PublishCommandWithArguments("Moved", CommandWithArgsDelegate::Lambda(
                                                 this, [this](const std::vector<Engine::Value>& args) {
                                                     // Needs at least one argument, as at() throws on an
                                                     // empty list.
                                                     commandLog.push_back("moved:" + args.at(0).ToString());
                                                 }));
        // Comes last because it raises OnInitialized, and whoever hears that may look up the keys
        // at once.
        RecordingViewModel::Initialize();
    }
    void Cleanup() override
    {
        // Comes first because listeners of OnCleanedUp may still read the holders, which the next
        // lines free.
        RecordingViewModel::Cleanup();
        TearDownObservable(delayIndex);
        TearDownObservable(carried);
    }

    using AViewModelBase::OnDestruction;
    using AViewModelBase::PublishObservable;
    using AViewModelBase::TearDownObservable;
    using AViewModelBase::TryPollObservable;
};

} // namespace Sample::ViewModels

namespace {

using Sample::ViewModels::ItemVM;

// An observable that can be neither polled nor cleaned up.
class BareHolder final : public IObservableProperty<std::int32_t>, public IObjectObservableProperty {
public:
    std::int32_t Value() const override { return 0; }
    void SetValue(std::int32_t) override {}
    Engine::Event<std::int32_t>& OnValueChanged() override { return typed; }
    Engine::Value ObjectValue() const override { return {}; }
    void SetObjectValue(const Engine::Value&) override {}
    Engine::Event<const Engine::Value&>& OnObjectValueChanged() override { return untyped; }
    void RemoveAllListeners() override {}

private:
    Engine::Event<std::int32_t> typed;
    Engine::Event<const Engine::Value&> untyped;
};

struct ViewModelFixture : testing::Test {
    // Declared before the scene and so destroyed after it; the view model can still write here
    // while the scene is going down.
    Testing::Recorder log;
    Engine::Scene scene;
    ItemVM* vm = nullptr;

    ViewModelFixture()
    {
        scene.SetRethrowExceptions(true);
        vm = &scene.CreateNode("item").AddComponentWith<ItemVM>([&](ItemVM& created) {
            created.log = &log;
            created.name = "item";
        });
    }

    // Adds the events to the log beside the lifecycle calls. The handlers stay subscribed, which
    // is fine because the log outlives the scene.
    void FollowEvents()
    {
        vm->OnInitialized.Add(Engine::Delegate<>::Lambda(&log, [this] { log.Add("OnInitialized"); }));
        vm->OnCleanedUp.Add(Engine::Delegate<>::Lambda(&log, [this] { log.Add("OnCleanedUp"); }));
        vm->OnTornDown.Add(Engine::Delegate<>::Lambda(&log, [this] { log.Add("OnTornDown"); }));
    }
};

} // namespace

TEST_F(ViewModelFixture, LifecycleRaisesAnEventPerStepAndReportsMisuse)
{
    FollowEvents();
    Engine::ScopedLogCapture capture;
    vm->Initialize();
    EXPECT_TRUE(vm->Initialized());
    vm->Cleanup();
    EXPECT_FALSE(vm->Initialized());
    vm->Initialize();
    // Cleaning up between two initializations makes the second one legitimate, so nothing is
    // logged.
    EXPECT_THAT(capture.Lines(), IsEmpty());

    // Initializing twice is reported and still raises the event again (the base step alone: the subclass
    // would publish its keys a second time).
    log.Clear();
    vm->RecordingViewModel::Initialize();
    EXPECT_THAT(log.entries, ElementsAre("initialize:item", "OnInitialized"));
    EXPECT_THAT(capture.Errors(),
                ElementsAre("[ViewModelBase] Initializing a view model that is already initialized: ItemVM"));
    EXPECT_TRUE(vm->Initialized());

    log.Clear();
    vm->TearDown();
    // TearDown calls Cleanup itself, so OnCleanedUp comes before OnTornDown and the holders are
    // released on this path too.
    EXPECT_THAT(log.entries, ElementsAre("teardown:item", "cleanup:item", "OnCleanedUp", "OnTornDown"));
    EXPECT_FALSE(vm->ParentVM());
    EXPECT_FALSE(vm->Initialized());
}

TEST_F(ViewModelFixture, StartupTakesTheParentAndANewControllerEachTime)
{
    auto& parent = scene.CreateNode("parent").AddComponent<Testing::RecordingViewModel>();
    Engine::ScopedLogCapture capture;
    EXPECT_EQ(vm->LifetimeController(), nullptr);
    vm->Startup(&parent);
    auto* first = vm->LifetimeController();
    EXPECT_EQ(vm->ParentVM(), &parent);
    EXPECT_THAT(capture.Lines(), IsEmpty());

    // Reported as misuse but carried out all the same: the parent stays and the controller is
    // replaced.
    vm->Startup(&parent);
    EXPECT_THAT(capture.Errors(),
                ElementsAre("[ViewModelBase] Starting up a view model that already has a parent: ItemVM"));
    EXPECT_NE(vm->LifetimeController(), first);
    EXPECT_EQ(vm->ParentVM(), &parent);

    vm->TearDown();
    EXPECT_FALSE(vm->ParentVM());
}

TEST_F(ViewModelFixture, LookupsByExactKeySeeTheHolderAsItsType)
{
    vm->Initialize();
    Engine::ScopedLogCapture capture;

    IObservableProperty<std::int32_t>* delay = nullptr;
    ASSERT_TRUE(vm->GetObservable("Delay index", delay));
    // The lookup hands out the published holder itself, so its address matches.
    EXPECT_EQ(delay, vm->delayIndex.get());
    EXPECT_EQ(delay->Value(), 3);

    IObjectObservableProperty* untyped = nullptr;
    // The same holder can be read without knowing its type; the bool arrives wrapped in an
    // Engine::Value.
    ASSERT_TRUE(vm->GetObjectObservable("Carried", untyped));
    EXPECT_EQ(untyped->ObjectValue(), Engine::Value(true));

    // An empty holder is found, and found empty.
    IObservableProperty<bool>* nothing = vm->carried.get();
    // The result tells whether the key exists, not whether there is a holder behind it, so callers
    // have to check the pointer as well.
    EXPECT_TRUE(vm->GetObservable("Nothing yet", nothing));
    EXPECT_EQ(nothing, nullptr);

    vm->GetCommand("Placed")();
    vm->GetCommandWithArguments("Moved")(Values{Engine::Value(7)});
    EXPECT_THAT(vm->commandLog, ElementsAre("placed", "moved:7"));
    EXPECT_THAT(capture.Lines(), IsEmpty());

    // Keys compare case-sensitively, whole.
    IObservableProperty<std::int32_t>* missing = delay;
    EXPECT_FALSE(vm->GetObservable("delay index", missing));
    // A failed lookup clears the caller's pointer, which still held the delay holder from before.
    EXPECT_EQ(missing, nullptr);
    EXPECT_FALSE(vm->GetObjectObservable("Delay", untyped));
    EXPECT_EQ(untyped, nullptr);
    EXPECT_FALSE(vm->GetCommand("placed"));
    // "Placed" does exist, but as a command without arguments, and that list is not searched here.
    EXPECT_FALSE(vm->GetCommandWithArguments("Placed"));
    EXPECT_THAT(capture.Errors(),
                ElementsAre("[ViewModelBase] Exposed observables list does not have a key \"delay index\": ItemVM",
                            "[ViewModelBase] Exposed observables list does not have a key \"Delay\": ItemVM",
                            "[ViewModelBase] Exposed commands list does not have a key \"placed\": ItemVM",
                            "[ViewModelBase] Exposed commands with arguments list does not have a key "
                            "\"Placed\": ItemVM"));
}

TEST_F(ViewModelFixture, TheWrongValueTypeIsAnInvalidCast)
{
    vm->Initialize();
    IObservableProperty<bool>* asBool = nullptr;
    try {
        // The key exists with another value type. That throws, whereas a missing key is logged and
        // returns false.
        vm->GetObservable("Delay index", asBool);
        FAIL() << "no error";
    } catch (const Engine::InvalidCastException& e) {
        EXPECT_STREQ(e.what(), "Specified cast is not valid: Model.Observable.ObservableProperty<int> to "
                               "Model.Observable.IObservableProperty<bool>");
    }
}

TEST_F(ViewModelFixture, PublishingAKeyTwiceIsReportedThenFailsAndKeepsTheFirstEntry)
{
    vm->Initialize();
    ObservableProperty<std::int32_t> other(99);
    Engine::ScopedLogCapture capture;
    // Each duplicate is logged and then thrown. The local holder with 99 is never stored, so
    // nothing points to it after the test.
    EXPECT_THROW(vm->PublishObservable("Delay index", &other), Engine::ArgumentException);
    EXPECT_THROW(vm->PublishCommand("Placed", {}), Engine::ArgumentException);
    EXPECT_THROW(vm->PublishCommandWithArguments("Moved", {}), Engine::ArgumentException);
    EXPECT_THAT(capture.Errors(),
                ElementsAre("[ViewModelBase] Exposed observables list already has a key \"Delay index\": ItemVM",
                            "[ViewModelBase] Exposed commands list already has a key \"Placed\": ItemVM",
                            "[ViewModelBase] Exposed commands with arguments list already has a key \"Moved\": "
                            "ItemVM"));

    IObservableProperty<std::int32_t>* delay = nullptr;
    vm->GetObservable("Delay index", delay);
    EXPECT_EQ(delay, vm->delayIndex.get());
    // The duplicates were empty delegates, so these calls reach the log only if the first entries
    // were kept.
    vm->GetCommand("Placed")();
    vm->GetCommandWithArguments("Moved")(Values{Engine::Value("x")});
    EXPECT_THAT(vm->commandLog, ElementsAre("placed", "moved:x"));
}

TEST_F(ViewModelFixture, CleanupNotifiesWhileHoldersLiveThenUnpublishesEverything)
{
    vm->Initialize();
    IObservableProperty<std::int32_t>* held = nullptr;
    vm->GetObservable("Delay index", held);
    // Stays -1 if the handler never runs and becomes -2 if the lookup gives a different holder; 3
    // is the live value.
    int heardWhileCleaning = -1;
    vm->OnCleanedUp.Add(Engine::Delegate<>::Lambda(&heardWhileCleaning, [&] {
        // A view unsubscribing here still reaches a live holder and the published entry.
        IObservableProperty<std::int32_t>* again = nullptr;
        vm->GetObservable("Delay index", again);
        heardWhileCleaning = again == held ? held->Value() : -2;
    }));
    vm->Cleanup();
    EXPECT_EQ(heardWhileCleaning, 3);
    EXPECT_EQ(vm->delayIndex, nullptr); // released by the subclass after the base cleanup

    Engine::ScopedLogCapture capture;
    IObjectObservableProperty* untyped = nullptr;
    // The holder that this pointer refers to has been freed. The lookup does not read it and
    // leaves null behind.
    EXPECT_FALSE(vm->GetObservable("Delay index", held));
    EXPECT_FALSE(vm->GetObjectObservable("Nothing yet", untyped));
    EXPECT_FALSE(vm->GetCommand("Placed"));
    EXPECT_FALSE(vm->GetCommandWithArguments("Moved"));
    // Four failed lookups, one error each. The key published without a holder is gone as well.
    EXPECT_EQ(capture.Errors().size(), 4u);

    // Publishing the same keys again would throw if Cleanup had left any of them in the lists.
    vm->Initialize();
    EXPECT_TRUE(vm->GetObservable("Delay index", held));
    EXPECT_TRUE(vm->GetCommand("Placed"));
    vm->OnCleanedUp.Clear(); // the handler writes to this test's locals, which the fixture's teardown outlives
}

TEST_F(ViewModelFixture, TearDownAndPollObservableNeedTheRightKindAndIgnoreEmptyReferences)
{
    std::unique_ptr<ObservableProperty<std::int32_t>> empty;
    // An empty reference is skipped quietly by both calls.
    vm->TearDownObservable(empty);
    vm->TryPollObservable(empty);

    int source = 5;
    // This holder gets its value from a function, and changing the source does not by itself
    // notify the listener.
    auto polled = std::make_unique<ObservableProperty<std::int32_t>>([&source] { return source; });
    std::vector<std::int32_t> heard;
    polled->OnValueChanged().Add(Engine::Delegate<std::int32_t>::Lambda(&heard, [&](std::int32_t v) {
        heard.push_back(v);
    }));
    source = 6;
    IObservableProperty<std::int32_t>* typed = polled.get();
    // Polling reads the source again, finds 6 and notifies the listener.
    vm->TryPollObservable(typed);
    EXPECT_THAT(heard, ElementsAre(6));

    // Tearing down resets the holder and empties the caller's reference, raw or owning.
    vm->TearDownObservable(typed);
    EXPECT_EQ(typed, nullptr);
    EXPECT_EQ(polled->Value(), 0);
    EXPECT_FALSE(polled->IsActivePollable());
    EXPECT_TRUE(polled->OnValueChanged().Empty());
    // Here the reference owns the holder, so emptying it frees the holder. Tearing down one that
    // was already reset does no harm.
    vm->TearDownObservable(polled);
    EXPECT_EQ(polled, nullptr);

    BareHolder bare;
    IObservableProperty<std::int32_t>* bareRef = &bare;
    // It implements both observable interfaces, but polling and cleaning up need further ones, so
    // the cast fails.
    EXPECT_THROW(vm->TryPollObservable(bareRef), Engine::InvalidCastException);
    EXPECT_THROW(vm->TearDownObservable(bareRef), Engine::InvalidCastException);
    // The exception comes before the reference is emptied, so the caller keeps its pointer.
    EXPECT_EQ(bareRef, &bare);
}

TEST_F(ViewModelFixture, DestructionTearsDownOnceMoreThenDropsEverySubscriber)
{
    vm->Initialize();
    FollowEvents();
    // Drops the entry that Initialize wrote, leaving what destruction does.
    log.Clear();
    vm->OnDestruction();
    EXPECT_THAT(log.entries, ElementsAre("teardown:item", "cleanup:item", "OnCleanedUp", "OnTornDown"));
    // The events are emptied after the teardown has been announced; the entries above show that
    // the subscribers still heard it.
    EXPECT_TRUE(vm->OnInitialized.Empty());
    EXPECT_TRUE(vm->OnCleanedUp.Empty());
    EXPECT_TRUE(vm->OnTornDown.Empty());
}
