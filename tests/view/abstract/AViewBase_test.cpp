/*
 * Follows a view through its life beside a view model: binding at start, presenting on
 * initialization, cleaning up, and unbinding when either side goes first. The recording view
 * writes each step to a log together with its subscription counter, so one string shows both the
 * order of steps and how many bindings were held at that moment. The fixture creates the view
 * model uninitialized and an empty view node; each test decides when to initialize, add the view
 * and run a frame, because the order of these is what is being tested.
 */
#include "view/abstract/AViewBase.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "model/observable/ObservableProperty.h"
#include "support/RecordingViewModel.h"
#include "view/abstract/IViewModelSettable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Model::Observable::IObservableProperty;
using Model::Observable::ObservableProperty;
using testing::ElementsAre;
using testing::IsEmpty;

namespace Sample::Views {

class CounterVM : public Testing::RecordingViewModel {
public:
    ObservableProperty<std::int32_t> count{4};
    void Initialize() override
    {
        // Published before the base call, which raises OnInitialized: a view that hears the event
        // looks up "Count" at once.
        PublishObservable("Count", &count);
        RecordingViewModel::Initialize();
    }
};

// Records what reaches it as "step:counter" and presents the view model's "Count".
class RecordingView : public View::Abstract::AViewBase, public View::Abstract::IViewModelSettable {
public:
    Testing::Recorder* log = nullptr;
    // Can be changed before the view model is initialized, to make the lookup fail.
    std::string countKey = "Count";
    IObservableProperty<std::int32_t>* count = nullptr;

    void SetBaseVM(ViewModel::Abstract::AViewModelBase* vm) override { baseViewModel = vm; }

    using AViewBase::OnDestruction;
    using AViewBase::SyncLifetimeWithVM;

protected:
    void OnInitialized() override
    {
        // Looked up again on each initialization, since cleanup clears the pointer.
        TryObtainProperty(countKey, count);
        Add("view initialized");
        AViewBase::OnInitialized();
    }
    void OnCleanedUp() override
    {
        Add("view cleaned up");
        count = nullptr;
        AViewBase::OnCleanedUp();
    }
    void OnTornDown() override { Add("view torn down"); }

private:
    // The suffix is the counter at the time of the step: "view cleaned up:1" means that the view
    // was still bound when it cleaned up.
    void Add(const char* step) { log->Add(std::string(step) + ":" + std::to_string(subscriptionsCounter)); }
};

} // namespace Sample::Views

namespace {

using Sample::Views::CounterVM;
using Sample::Views::RecordingView;

struct ViewFixture : testing::Test {
    Testing::Recorder log; // outlives the scene, whose teardown still reports
    Engine::Scene scene;
    CounterVM* vm = nullptr;
    Engine::Node* viewNode = nullptr;

    ViewFixture()
    {
        // Lets an exception thrown during a frame reach the test that ran the frame.
        scene.SetRethrowExceptions(true);
        vm = &scene.CreateNode("vm").AddComponent<CounterVM>();
        viewNode = &scene.CreateNode("view");
    }

    // Sets the log and view model while the component is being created, so both are in place
    // before its start. A null view model is allowed here and fails at start.
    RecordingView& AddView(ViewModel::Abstract::AViewModelBase* presented)
    {
        return viewNode->AddComponentWith<RecordingView>([&](RecordingView& view) {
            view.log = &log;
            view.SetBaseVM(presented);
        });
    }
};

} // namespace

TEST_F(ViewFixture, AViewModelInitializedBeforeStartIsPresentedOnceAtStartThenFollowed)
{
    vm->Initialize();
    RecordingView& view = AddView(vm);
    // OnInitialized was raised before the view existed, so at start the view has to find out by
    // itself that the view model is ready.
    scene.Step(0.016f);
    EXPECT_THAT(log.entries, ElementsAre("view initialized:1"));
    EXPECT_TRUE(view.IsInitialized());
    EXPECT_EQ(view.count, &vm->count);

    // This second round reaches the view through the events. The counter stays at 1 because
    // cleanup does not unbind.
    vm->Cleanup();
    vm->Initialize();
    EXPECT_THAT(log.entries, ElementsAre("view initialized:1", "view cleaned up:1", "view initialized:1"));
}

TEST_F(ViewFixture, AViewModelInitializedAfterStartIsPresentedFromItsEventOnly)
{
    RecordingView& view = AddView(vm);
    scene.Step(0.016f);
    // Start has bound the view, but with an uninitialized view model there is nothing to present
    // yet.
    EXPECT_THAT(log.entries, IsEmpty());
    EXPECT_FALSE(view.IsInitialized());
    vm->Initialize();
    EXPECT_THAT(log.entries, ElementsAre("view initialized:1"));
    EXPECT_EQ(view.SubscriptionsCounter(), 1);
}

TEST_F(ViewFixture, TearingTheViewModelDownUnbindsTheViewAndRemovesItsNode)
{
    AddView(vm);
    scene.Step(0.016f);
    vm->Initialize();
    log.Clear();

    // The view cleans up while still bound, then unbinds, taking the counter from 1 to 0, and
    // queues its own node for destruction.
    vm->TearDown();
    EXPECT_THAT(log.entries, ElementsAre("view cleaned up:1"));
    EXPECT_TRUE(vm->OnInitialized.Empty());
    EXPECT_TRUE(vm->OnCleanedUp.Empty());
    EXPECT_TRUE(vm->OnTornDown.Empty());
    EXPECT_TRUE(viewNode->DestroyQueued());

    scene.Step(0.016f); // the node goes at the end of the frame; the view unbinds once more, finding nothing
    // Unbinding the second time takes the counter from 0 to -1, and the cleanup step is not
    // repeated.
    EXPECT_THAT(log.entries, ElementsAre("view cleaned up:1", "view torn down:-1"));
    EXPECT_EQ(scene.Find("view"), nullptr);
    vm->Initialize();
    EXPECT_EQ(log.entries.size(), 2u);
}

TEST_F(ViewFixture, DestroyingTheViewFirstRemovesItsBindings)
{
    AddView(vm);
    scene.Step(0.016f);
    scene.Destroy(*viewNode);
    scene.Step(0.016f);
    // The view unbinds once here, from 1 to 0, before it reports that it is torn down.
    EXPECT_THAT(log.entries, ElementsAre("view torn down:0"));
    EXPECT_TRUE(vm->OnInitialized.Empty());
    EXPECT_TRUE(vm->OnCleanedUp.Empty());
    EXPECT_TRUE(vm->OnTornDown.Empty());
    vm->Initialize(); // would reach freed memory if a binding had stayed
    vm->TearDown();
    EXPECT_EQ(log.entries.size(), 1u);
}

TEST_F(ViewFixture, CounterIsMinusOneAfterAFullLifeAndABindingThenStartsAgainAtOne)
{
    RecordingView& view = AddView(vm);
    scene.Step(0.016f);
    vm->TearDown();
    view.OnDestruction(); // as the host will at the end of the frame
    // Two unbindings against one binding: the teardown gives 0 and the destruction -1.
    EXPECT_EQ(view.SubscriptionsCounter(), -1);

    Engine::ScopedLogCapture capture;
    view.SyncLifetimeWithVM();
    // Counting on from -1 would give 0, so a new binding has to start from zero again.
    EXPECT_EQ(view.SubscriptionsCounter(), 1);
    EXPECT_THAT(capture.Lines(), IsEmpty());
}

// A second binding used to double every notification and leave one set of handlers behind the view's end.
TEST_F(ViewFixture, ASecondBindingIsReportedAndAddsNoSecondSetOfHandlers)
{
    RecordingView& view = AddView(vm);
    scene.Step(0.016f);
    Engine::ScopedLogCapture capture;
    // Start has already bound the view once. This call raises the counter to 2 but must not add
    // handlers.
    view.SyncLifetimeWithVM();
    EXPECT_THAT(capture.Errors(),
                ElementsAre("[ViewBase] Subscription counter is more than 1, possible delegate leak: RecordingView"));
    EXPECT_EQ(view.SubscriptionsCounter(), 2);
    vm->Initialize();
    // A single entry proves the point, as two sets of handlers would have written it twice.
    EXPECT_THAT(log.entries, ElementsAre("view initialized:2"));

    // One unbinding is enough to empty the events even though the counter stood at 2.
    scene.DestroyImmediate(*viewNode);
    EXPECT_TRUE(vm->OnInitialized.Empty());
    EXPECT_TRUE(vm->OnCleanedUp.Empty());
    EXPECT_TRUE(vm->OnTornDown.Empty());
    log.Clear();
    vm->Cleanup();
    vm->TearDown();
    EXPECT_THAT(log.entries, IsEmpty());
}

TEST_F(ViewFixture, AViewWithoutViewModelFailsAtStartAndNeverBinds)
{
    struct Case {
        const char* name;
        bool destroyedViewModel;
    };
    // The destroyed case has to come last, because it uses up the fixture's view model.
    for (const Case& c : {Case{"never set", false}, Case{"destroyed", true}}) {
        // In the second case the view is given a live view model that is destroyed before the view
        // starts, so it must notice more than a null pointer.
        RecordingView& view = AddView(c.destroyedViewModel ? vm : nullptr);
        if (c.destroyedViewModel)
            scene.DestroyImmediate(vm->GetNode());
        try {
            scene.Step(0.016f);
            ADD_FAILURE() << "no error: " << c.name;
        } catch (const Engine::NullReferenceException& e) {
            EXPECT_STREQ(e.what(), "[ViewBase] ViewModel not specified: RecordingView") << c.name;
        }
        // Zero shows that the check comes before the binding, which leaves nothing to undo.
        EXPECT_EQ(view.SubscriptionsCounter(), 0) << c.name;
        EXPECT_FALSE(view.IsInitialized()) << c.name;
        // The failed view goes with its node, so the next case starts on a fresh one.
        scene.DestroyImmediate(*viewNode);
        viewNode = &scene.CreateNode("view");
    }
}

TEST_F(ViewFixture, AMissingPropertyIsReportedByTheViewModelAndTheView)
{
    RecordingView& view = AddView(vm);
    view.countKey = "Amount";
    // Set to a real holder first, so that the null below can only come from the failed lookup.
    view.count = &vm->count;
    scene.Step(0.016f);
    Engine::ScopedLogCapture capture;
    vm->Initialize();
    EXPECT_EQ(view.count, nullptr);
    // One failed lookup gives two errors: first the view model names the key it lacks, then the
    // view names the property it could not get.
    EXPECT_THAT(capture.Errors(),
                ElementsAre("[ViewModelBase] Exposed observables list does not have a key \"Amount\": CounterVM",
                            "[ViewBase] Could not obtain property Amount from viewmodel Sample.Views.CounterVM"));
}
