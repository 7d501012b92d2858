/*
 * Records what ABasicStateMachine does as lines of text and compares their order. The fixture
 * shares its state map, event map and queue with the machine, so a test can add events after Build
 * and look at what is still waiting. States log their entry and exit, the machine's three events
 * log the rest, and a hook on entry lets a test call back into the machine in the middle of a
 * transition. Handle queues an event while a transition runs, whereas TransitToImmediately acts at
 * once, and much of what follows depends on that difference.
 */
#include "model/abstract/state_machine/ABasicStateMachine.h"

#include "engine/core/Errors.h"
#include "model/abstract/state_machine/BasicTransitionEvent.h"
#include "model/abstract/state_machine/StateTypeName.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Fsm {

using Model::Abstract::State_Machine::ABasicStateMachine;
using Model::Abstract::State_Machine::BasicTransitionEvent;
using Model::Abstract::State_Machine::StateTypeName;
using Model::Abstract::State_Machine::Interfaces::IState;
using Model::Abstract::State_Machine::Interfaces::ITransitionEvent;

// A null state comes out as "NULL", which the expected lines rely on when there is no current
// state.
std::string Name(const IState* state) { return StateTypeName::OfObject(state); }

// The log pointer has to be set before the machine enters or leaves the state; the fixture does so
// for the three states it registers.
struct RecordingState : IState {
    std::vector<std::string>* log = nullptr;
    std::function<void()> onEntered;
    void OnStateEntered() override
    {
        log->push_back("enter " + Name(this));
        // The hook is taken out before it runs, so it fires once even if it throws or causes the
        // same state to be entered again.
        if (auto hook = std::exchange(onEntered, nullptr))
            hook();
    }
    void OnStateExited() override { log->push_back("exit " + Name(this)); }
};
// The machine looks states and events up by typeid, so each one needs a type of its own even when
// it adds nothing.
struct Idle : RecordingState {};
struct Running : RecordingState {};
struct Stopped : RecordingState {};
// Never put into the state map, so asking for it has to fail.
struct Unregistered : RecordingState {};

// Idle => Running in the fixture's event map.
struct Start : BasicTransitionEvent {
    using BasicTransitionEvent::BasicTransitionEvent;
};
// Running => Stopped in the fixture's event map.
struct Stop : BasicTransitionEvent {
    using BasicTransitionEvent::BasicTransitionEvent;
};
struct Abort : BasicTransitionEvent { // Idle => Stopped
    using BasicTransitionEvent::BasicTransitionEvent;
};
// Missing from the event map at first. Some tests use it for the lookup failure, others register
// it with a route of their own.
struct Unknown : BasicTransitionEvent {
    using BasicTransitionEvent::BasicTransitionEvent;
};

class Machine : public ABasicStateMachine {
public:
    Machine(std::shared_ptr<StateMap> states, std::shared_ptr<EventMap> events,
            std::shared_ptr<TransitionQueue> queue, std::shared_ptr<IState> initial)
        : ABasicStateMachine(std::move(states), std::move(events), std::move(queue), std::move(initial))
    {
    }
};

class StateMachineTest : public ::testing::Test {
protected:
    StateMachineTest()
    {
        // The casts give the braced list a single element type, which the three different pointers
        // would not.
        for (RecordingState* state : {static_cast<RecordingState*>(idle.get()), static_cast<RecordingState*>(running.get()),
                                      static_cast<RecordingState*>(stopped.get())})
            state->log = &log;
        (*states)[typeid(Idle)] = idle;
        (*states)[typeid(Running)] = running;
        (*states)[typeid(Stopped)] = stopped;
        (*events)[typeid(Start)] = std::make_shared<Start>(idle, running);
        (*events)[typeid(Stop)] = std::make_shared<Stop>(running, stopped);
        (*events)[typeid(Abort)] = std::make_shared<Abort>(idle, stopped);
    }

    // The subscriptions come after construction, and they log into the same list as the states, so
    // one comparison covers the order of both. Another call would replace the machine and end the
    // reference returned before.
    Machine& Build(std::shared_ptr<IState> initial)
    {
        machine = std::make_unique<Machine>(states, events, queue, std::move(initial));
        machine->OnEventFired += Engine::Delegate<ITransitionEvent&>::Lambda(this, [this](ITransitionEvent& e) {
            log.push_back("fired " + dynamic_cast<BasicTransitionEvent&>(e).ToString());
        });
        machine->OnCurrentStateChangeStarted += Engine::Delegate<IState*, IState*>::Lambda(
            this, [this](IState* a, IState* b) { log.push_back("started " + Name(a) + "," + Name(b)); });
        machine->OnCurrentStateChangeFinished += Engine::Delegate<IState*, IState*>::Lambda(
            this, [this](IState* a, IState* b) { log.push_back("finished " + Name(a) + "," + Name(b)); });
        return *machine;
    }

    std::vector<std::string> log;
    std::shared_ptr<Idle> idle = std::make_shared<Idle>();
    std::shared_ptr<Running> running = std::make_shared<Running>();
    std::shared_ptr<Stopped> stopped = std::make_shared<Stopped>();
    std::shared_ptr<ABasicStateMachine::StateMap> states = std::make_shared<ABasicStateMachine::StateMap>();
    // Held by shared pointer, so an entry added after Build is seen by the machine's next lookup.
    std::shared_ptr<ABasicStateMachine::EventMap> events = std::make_shared<ABasicStateMachine::EventMap>();
    std::shared_ptr<ABasicStateMachine::TransitionQueue> queue =
        std::make_shared<ABasicStateMachine::TransitionQueue>();
    // Declared last and so destroyed first, while the log and states it reports to still exist.
    std::unique_ptr<Machine> machine;
};

using Log = std::vector<std::string>;

TEST_F(StateMachineTest, HandledEventFiresThenExitsEntersAndReportsInOrder)
{
    Machine& m = Build(idle);
    EXPECT_TRUE(log.empty()); // the initial state is not entered
    bool inProgressDuringEntry = false;
    // Read from inside the entry, because the flag is down again by the time Handle returns.
    running->onEntered = [&] { inProgressDuringEntry = m.TransitionInProgress(); };

    m.Handle<Start>();

    EXPECT_EQ(log, (Log{"fired [Idle => Running]", "started Idle,Running", "exit Idle", "enter Running",
                        "finished Idle,Running"}));
    EXPECT_EQ(m.CurrentState(), running.get());
    EXPECT_TRUE(inProgressDuringEntry);
    EXPECT_FALSE(m.TransitionInProgress());
}

TEST_F(StateMachineTest, EventFromAnotherStateFailsWithoutFiring)
{
    Machine& m = Build(running);
    try {
        // The state is checked before anything is announced, so the failed call leaves no line in
        // the log, not even a fired one.
        m.Handle(typeid(Start));
        FAIL() << "no exception";
    } catch (const Engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "[ABasicStateMachine] CURRENT STATE Running IS NOT EQUAL TO TRANSITION FROM STATE Idle");
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(m.CurrentState(), running.get());
}

TEST_F(StateMachineTest, EventWithoutCurrentStateNamesTheStateAsNull)
{
    Machine& m = Build(nullptr);
    try {
        m.Handle<Start>();
        FAIL() << "no exception";
    } catch (const Engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "[ABasicStateMachine] CURRENT STATE NULL IS NOT EQUAL TO TRANSITION FROM STATE Idle");
    }
    // Going to a state from none enters it without an exit.
    m.TransitToImmediately<Idle>();
    EXPECT_EQ(log, (Log{"started NULL,Idle", "enter Idle", "finished NULL,Idle"}));
}

TEST_F(StateMachineTest, EventHandledOnEntryRunsAfterTheFinishedEvent)
{
    Machine& m = Build(idle);
    // This call only queues Stop, since Start's change is still running. Its fired line therefore
    // comes after the finished line of Idle to Running.
    running->onEntered = [&] { m.Handle<Stop>(); };
    m.Handle<Start>();
    EXPECT_EQ(log, (Log{"fired [Idle => Running]", "started Idle,Running", "exit Idle", "enter Running",
                        "finished Idle,Running", "fired [Running => Stopped]", "started Running,Stopped",
                        "exit Running", "enter Stopped", "finished Running,Stopped"}));
    EXPECT_EQ(m.CurrentState(), stopped.get());
    EXPECT_TRUE(queue->empty());
}

TEST_F(StateMachineTest, EventsQueuedDuringOneTransitionRunInOrderAgainstTheStateOfTheirTurn)
{
    Machine& m = Build(idle);
    (*events)[typeid(Unknown)] = std::make_shared<Unknown>(stopped, idle); // Stopped => Idle
    // Unknown starts from Stopped, which is not current when it is queued. That is accepted
    // because the starting state is checked only when the event's turn comes, after Stop has led
    // there.
    running->onEntered = [&] {
        m.Handle<Stop>();
        m.Handle<Unknown>();
    };
    m.Handle<Start>();
    EXPECT_EQ(m.CurrentState(), idle.get());
    std::vector<std::string> finished;
    for (const auto& line : log)
        if (line.starts_with("finished"))
            finished.push_back(line);
    EXPECT_EQ(finished, (Log{"finished Idle,Running", "finished Running,Stopped", "finished Stopped,Idle"}));
}

TEST_F(StateMachineTest, FailingQueuedEventLeavesThroughTheOuterCallAndTheRestWaits)
{
    Machine& m = Build(idle);
    running->onEntered = [&] {
        // Queueing succeeds. When its turn comes the current state is Running, so Abort fails and
        // is gone from the queue, while Stop behind it stays.
        m.Handle<Abort>(); // from Idle, no longer current at its turn
        m.Handle<Stop>();
    };
    // Start's own change is complete by then, but its call also drains the queue, so it is the one
    // that throws.
    EXPECT_THROW(m.Handle<Start>(), Engine::InvalidOperationException);
    EXPECT_EQ(m.CurrentState(), running.get());
    ASSERT_EQ(queue->size(), 1u); // the caller's queue: shared, not copied

    // Going to the state that is already current still counts as a change, and the Stop left
    // waiting then leads from Running to Stopped.
    m.TransitToImmediately<Running>(); // the next state change drains it
    EXPECT_EQ(m.CurrentState(), stopped.get());
    EXPECT_TRUE(queue->empty());
}

// Each queued event used to be performed one call deeper than the last: some 12,500 pairs overflowed the stack.
TEST_F(StateMachineTest, TensOfThousandsOfQueuedEventsRunInOrderWithoutDeepening)
{
    Machine& m = Build(idle);
    (*events)[typeid(Unknown)] = std::make_shared<Unknown>(stopped, idle); // Stopped => Idle
    constexpr int kRounds = 40000;
    int entered = 0;
    std::vector<const IState*> order;
    m.OnCurrentStateChangeFinished += Engine::Delegate<IState*, IState*>::Lambda(
        &order, [&](IState*, IState* next) { order.push_back(next); });
    // A single hook queues the whole run: Stop, Unknown and Start per round, without Start in the
    // last one so that the machine ends in Idle.
    running->onEntered = [&] {
        for (int i = 0; i < kRounds; ++i) {
            m.Handle<Stop>();
            m.Handle<Unknown>();
            if (i + 1 < kRounds)
                m.Handle<Start>();
        }
    };
    idle->onEntered = [&] { ++entered; };
    // Each change logs five lines, so 120,000 changes need 600,000 entries; 16 per round reserves
    // 640,000.
    log.reserve(16 * kRounds);
    m.Handle<Start>();

    // The first Start, 40,000 Stops, 40,000 Unknowns and 39,999 queued Starts make 120,000
    // changes, three per round.
    ASSERT_EQ(order.size(), static_cast<std::size_t>(3 * kRounds));
    // Order as seen from the state entered: Running, Stopped, Idle, and round again.
    const IState* cycle[] = {running.get(), stopped.get(), idle.get()};
    for (std::size_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(order[i], cycle[i % 3]) << "change " << i;
    EXPECT_EQ(entered, 1); // the hook is one-shot; the rest entered through the queue without it
    EXPECT_EQ(m.CurrentState(), idle.get());
    EXPECT_TRUE(queue->empty());
    EXPECT_FALSE(m.TransitionInProgress());
}

// An event handled from OnEventFired of a queued event still runs nested and drains what waits before the
// queued event's own change, as before.
TEST_F(StateMachineTest, EventHandledFromOnEventFiredOfAQueuedEventKeepsItsPlace)
{
    Machine& m = Build(idle);
    (*events)[typeid(Unknown)] = std::make_shared<Unknown>(stopped, idle); // Stopped => Idle
    running->onEntered = [&] {
        m.Handle<Stop>();
        m.Handle<Unknown>();
    };
    bool nested = false;
    m.OnEventFired += Engine::Delegate<ITransitionEvent&>::Lambda(&nested, [&](ITransitionEvent& e) {
        // The flag is tested only for a Stop, so the Start that fires first does not use it up.
        if (dynamic_cast<Stop*>(&e) && !std::exchange(nested, true))
            m.TransitToImmediately<Stopped>();
    });
    std::vector<std::string> finished;
    m.OnCurrentStateChangeFinished += Engine::Delegate<IState*, IState*>::Lambda(
        &finished, [&](IState* a, IState* b) { finished.push_back(Name(a) + "," + Name(b)); });
    // Stop fires; its subscriber goes to Stopped at once, which drains Unknown (Stopped => Idle); then Stop's own
    // change runs from Idle.
    m.Handle<Start>();
    // Stop passed its check while Running was current, and the check is not repeated after its
    // subscribers ran. Its change therefore starts from Idle, where the drained Unknown had left
    // the machine.
    EXPECT_EQ(finished, (Log{"Idle,Running", "Running,Stopped", "Stopped,Idle", "Idle,Stopped"}));
    EXPECT_EQ(m.CurrentState(), stopped.get());
}

TEST_F(StateMachineTest, HookThatThrowsLeavesTheMachineUsable)
{
    struct Failure : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    Machine& m = Build(idle);
    running->onEntered = [&] {
        // Queued before the throw, so it must outlive the failure.
        m.Handle<Stop>(); // queued behind the failing change
        throw Failure("hook failed");
    };
    EXPECT_THROW(m.Handle<Start>(), Failure);
    EXPECT_FALSE(m.TransitionInProgress());
    // The new state becomes current before its entry hook runs, so the failure does not bring Idle
    // back.
    EXPECT_EQ(m.CurrentState(), running.get());
    EXPECT_EQ(queue->size(), 1u);

    // The next event is performed at once, not queued for good; the waiting one follows it.
    (*events)[typeid(Unknown)] = std::make_shared<Unknown>(running, running);
    // Unknown now leads from Running to Running and is handled directly because no transition is
    // marked as running. The drain that follows it performs the waiting Stop, which ends in
    // Stopped.
    m.Handle<Unknown>();
    EXPECT_EQ(m.CurrentState(), stopped.get());
    EXPECT_TRUE(queue->empty());
    EXPECT_FALSE(m.TransitionInProgress());
}

TEST_F(StateMachineTest, EventHandledFromOnEventFiredRunsNestedAndTheOuterContinuesFromItsState)
{
    Machine& m = Build(idle);
    bool nested = false;
    m.OnEventFired += Engine::Delegate<ITransitionEvent&>::Lambda(&nested, [&](ITransitionEvent&) {
        // Abort raises OnEventFired as well, so without the flag the subscriber would call itself
        // again. No transition has begun at this point, so Abort is performed at once instead of
        // being queued.
        if (!std::exchange(nested, true))
            m.Handle<Abort>();
    });
    m.Handle<Start>();
    // Both fired lines come first, since Start's change waits for its subscribers. Start then goes
    // on to Running from Stopped, the state Abort left, although its route says Idle.
    EXPECT_EQ(log, (Log{"fired [Idle => Running]", "fired [Idle => Stopped]", "started Idle,Stopped", "exit Idle",
                        "enter Stopped", "finished Idle,Stopped", "started Stopped,Running", "exit Stopped",
                        "enter Running", "finished Stopped,Running"}));
    EXPECT_EQ(m.CurrentState(), running.get());
}

TEST_F(StateMachineTest, TransitToImmediatelyToTheCurrentStateExitsAndReentersIt)
{
    Machine& m = Build(running);
    // There is no shortcut for the same state; callers can use this to run exit and entry again.
    m.TransitToImmediately(typeid(Running));
    EXPECT_EQ(log, (Log{"started Running,Running", "exit Running", "enter Running", "finished Running,Running"}));
}

TEST_F(StateMachineTest, TransitToImmediatelyDuringATransitionNestsAtOnce)
{
    Machine& m = Build(idle);
    // Unlike Handle, this does not wait for the running change to finish.
    running->onEntered = [&] { m.TransitToImmediately<Stopped>(); };
    m.Handle<Start>();
    // The inner change is reported whole inside the outer one. The outer finished line comes last
    // and still names Idle and Running, although Stopped is current by then.
    EXPECT_EQ(log, (Log{"fired [Idle => Running]", "started Idle,Running", "exit Idle", "enter Running",
                        "started Running,Stopped", "exit Running", "enter Stopped", "finished Running,Stopped",
                        "finished Idle,Running"}));
    EXPECT_EQ(m.CurrentState(), stopped.get());
    EXPECT_FALSE(m.TransitionInProgress());
}

// Covers both the template and the typeid form of each call. The two forms of TransitToImmediately
// differ in the prefix of their message, with and without the leading A, and the texts are
// compared exactly.
TEST_F(StateMachineTest, UnregisteredTypesFailWithTheirOwnMessages)
{
    Machine& m = Build(idle);
    struct Case {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { m.Handle<Unknown>(); }, "[ABasicStateMachine] EVENT Unknown NOT FOUND"},
        {[&] { m.Handle(typeid(Unknown)); }, "[ABasicStateMachine] EVENT Unknown NOT FOUND"},
        {[&] { m.TransitToImmediately(typeid(Unregistered)); }, "[ABasicStateMachine] STATE Unregistered NOT FOUND"},
        {[&] { m.TransitToImmediately<Unregistered>(); }, "[BasicStateMachine] STATE Unregistered NOT FOUND"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const Engine::KeyNotFoundException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The lookup fails before anything is fired, queued or changed.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(queue->empty());
    EXPECT_EQ(m.CurrentState(), idle.get());
}

TEST_F(StateMachineTest, UnregisteredEventDuringATransitionIsNotQueued)
{
    Machine& m = Build(idle);
    bool threw = false;
    running->onEntered = [&] {
        try {
            // The lookup comes before the queueing, so the exception reaches this call and not the
            // outer Handle. Catching it here lets Start finish normally.
            m.Handle<Unknown>();
        } catch (const Engine::KeyNotFoundException&) {
            threw = true;
        }
    };
    m.Handle<Start>();
    EXPECT_TRUE(threw);
    EXPECT_TRUE(queue->empty());
}

TEST(BasicTransitionEvent, TextFormNamesBothStateTypes)
{
    EXPECT_EQ(Start(std::make_shared<Idle>(), std::make_shared<Running>()).ToString(), "[Idle => Running]");
    // A route without a starting state is still printable and shows NULL in its place.
    EXPECT_EQ(Start(nullptr, std::make_shared<Stopped>()).ToString(), "[NULL => Stopped]");
}

} // namespace Fsm
