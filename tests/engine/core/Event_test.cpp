/*
 * Exercises an event, which is an ordered list of delegates, and the equality by which handlers
 * are removed. A delegate is identified by its receiver and its operation, or for a lambda by its
 * receiver and closure type, so removal needs no token. Raising works on the list as it stood at
 * the start, which lets handlers add, remove or clear while they are being called. The handlers
 * append to a shared log or count calls, which shows who ran and in what order.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Engine::Delegate;
using Engine::Event;

namespace {

struct Listener {
    // Shared by the listeners of a test and not owned, so the order of calls across them can be
    // seen.
    std::vector<std::string>* log;
    std::string name;
    void OnRaised(int value) { log->push_back(name + ":" + std::to_string(value)); }
    void OnOther(int value) { log->push_back(name + " other:" + std::to_string(value)); }
};

} // namespace

TEST(Event, RaisesInSubscriptionOrderAndDoesNothingWhenEmpty)
{
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> event;
    event.Raise(1);
    event.Add<&Listener::OnRaised>(&a);
    event.Add<&Listener::OnRaised>(&b);
    event.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:2", "b:2"}));
}

TEST(Event, HandlerIdentityIsReceiverAndOperation)
{
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    using D = Delegate<int>;
    EXPECT_EQ(D::Bind<&Listener::OnRaised>(&a), D::Bind<&Listener::OnRaised>(&a));
    EXPECT_FALSE(D::Bind<&Listener::OnRaised>(&a) == D::Bind<&Listener::OnRaised>(&b));
    EXPECT_FALSE(D::Bind<&Listener::OnRaised>(&a) == D::Bind<&Listener::OnOther>(&a));

    Event<int> event;
    event.Add<&Listener::OnRaised>(&a);
    event.Add<&Listener::OnOther>(&a);
    event.Remove<&Listener::OnRaised>(&a); // named again, no token kept
    event.Raise(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a other:3"}));
}

TEST(Event, RemoveTakesTheLastOccurrenceOnly)
{
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> event;
    event.Add<&Listener::OnRaised>(&a);
    event.Add<&Listener::OnRaised>(&b);
    event.Add<&Listener::OnRaised>(&a);
    // From a, b, a the last a goes, leaving a, b. Taking the first one would leave b, a and change
    // the order of calls.
    event.Remove<&Listener::OnRaised>(&a);
    event.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1"}));
}

TEST(Event, RaiseUsesTheListAsItStoodWhenTheRaiseBegan)
{
    std::vector<std::string> log;
    Event<> event;
    Listener late{&log, "late"};
    auto removeSelfAndOthers = Delegate<>::Lambda(&log, [&] {
        log.push_back("first");
        // Empties the list in the middle of the raise. The second handler still runs in this
        // raise, and the one added next waits for the following raise.
        event.Clear();
        // Built in place: g++ 12 at -O3 sees a false out-of-bounds copy in moving these strings into the log.
        event.Add(Delegate<>::Lambda(&late, [&] { log.emplace_back("added during raise"); }));
    });
    event.Add(removeSelfAndOthers);
    event.Add(Delegate<>::Lambda(&late, [&] { log.emplace_back("second still runs"); }));

    event.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second still runs"}));
    log.clear();
    event.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"added during raise"}));
}

TEST(Event, HandlerRemovingItselfDuringARaiseRemovesExactlyItself)
{
    std::vector<std::string> log;
    Event<> event;
    // Only the addresses matter: they give the three lambdas distinct receivers.
    int first = 0, self = 0, last = 0;
    event.Add(Delegate<>::Lambda(&first, [&] { log.push_back("first"); }));
    // The closure captures the delegate it is stored in by reference. That works because it is
    // read only when the event is raised, after the initialisation is complete.
    Delegate<> removeSelf = Delegate<>::Lambda(&self, [&] {
        log.push_back("self");
        // The receiver is the same, but each lambda expression has a type of its own, so the two
        // do not compare equal.
        event.Remove(Delegate<>::Lambda(&self, [&] {})); // a different closure: nothing to remove
        event.Remove(removeSelf);
    });
    event.Add(removeSelf);
    event.Add(Delegate<>::Lambda(&last, [&] { log.push_back("last"); }));

    event.Raise();
    event.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "self", "last", "first", "last"}));
    EXPECT_EQ(event.Count(), 2u);
}

TEST(Event, CopiesAreIndependentValues)
{
    std::vector<std::string> log;
    Listener a{&log, "a"};
    Event<int> field;
    Event<int> copy = field; // read the field, add, write it back
    copy.Add<&Listener::OnRaised>(&a);
    field.Raise(1);
    EXPECT_TRUE(log.empty());
    field = copy;
    field.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:2"}));
    copy.Clear();
    field.Raise(3);
    // The entries are "a:2" and "a:3": clearing the copy left the handler in the field.
    EXPECT_EQ(log.size(), 2u);
}

TEST(Event, SameLambdaExpressionWithSameReceiverComparesEqual)
{
    int calls = 0;
    Event<> event;
    // Each call evaluates the same lambda expression, so the delegates share one closure type and
    // differ only by receiver. A fresh one can therefore name a handler added earlier.
    auto make = [&](const void* receiver) { return Delegate<>::Lambda(receiver, [&calls] { ++calls; }); };
    int r1 = 0, r2 = 0;
    event.Add(make(&r1));
    event.Add(make(&r2));
    event.Remove(make(&r1));
    event.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(event.Contains(make(&r2)));
    EXPECT_FALSE(event.Contains(make(&r1)));
}

TEST(Event, HandlerRemovingItselfByNameDuringARaiseRemovesOnlyItself)
{
    struct SelfRemover {
        Event<>* event;
        std::vector<std::string>* log;
        std::string name;
        void OnRaised()
        {
            log->push_back(name);
            // Each handler shortens the list while it is being raised. If the raise walked the
            // live list by index, removing a would move b into its place and b would be skipped.
            event->Remove<&SelfRemover::OnRaised>(this);
        }
    };
    std::vector<std::string> log;
    Event<> event;
    SelfRemover a{&event, &log, "a"}, b{&event, &log, "b"}, c{&event, &log, "c"};
    event.Add<&SelfRemover::OnRaised>(&a);
    event.Add<&SelfRemover::OnRaised>(&b);
    event.Add<&SelfRemover::OnRaised>(&c);

    event.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(event.Empty());
}
