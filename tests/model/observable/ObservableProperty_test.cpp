/*
 * Pins down how an observable property stores a value and whom it tells. A direct write runs the
 * model callback, then the typed event, then the untyped one, while a poll that finds a change
 * raises the typed event alone. The tests feed properties through typed writes, untyped values and
 * polling, and mostly compare the order of calls collected in a Spy log. Further cases cover
 * failed casts, destroyed objects, throwing subscribers and the two ways of resetting a property.
 */
#include "model/observable/ObservableProperty.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using Engine::Delegate;
using Engine::InvalidCastException;
using Model::Observable::IObjectObservableProperty;
using Model::Observable::ObservableProperty;

// Named, so that the types' dotted names in cast messages are predictable.
namespace ObservableTests {

// Deliberately not an Engine::Object, so a property of IThing* has to cast from the object inside
// an untyped value to this interface.
class IThing {
public:
    virtual ~IThing() = default;
};

class Thing : public Engine::Object, public IThing {
public:
    // Only marks the object as destroyed; its C++ lifetime goes on, which lets a test tell the
    // mark apart from freed memory.
    void Destroy() { MarkDestroyed(); }
};

// An engine object that does not implement IThing, for casts that must fail.
class Other : public Engine::Object {};

// Records notifications as "name:argument" in the order they arrive.
struct Spy {
    std::vector<std::string> log;

    // The lambdas capture this, so the Spy must be alive whenever the property raises an event.
    // The prefixes tell the two events apart, and so does the text for bools: "true" comes from
    // Text, "True" from the untyped value's ToString.
    template <class T>
    void Follow(ObservableProperty<T>& property)
    {
        property.OnValueChanged().Add(Delegate<T>::Lambda(this, [this](T v) { log.push_back("typed:" + Text(v)); }));
        property.OnObjectValueChanged().Add(Delegate<const Engine::Value&>::Lambda(
            this, [this](const Engine::Value& v) { log.push_back("object:" + v.ToString()); }));
    }
    template <class T>
    Model::Observable::ModelCallback<T> Model()
    {
        return [this](T v) { log.push_back("model:" + Text(v)); };
    }

    static std::string Text(bool v) { return v ? "true" : "false"; }
    static std::string Text(int v) { return std::to_string(v); }
    static std::string Text(IThing* v) { return v ? "thing" : "none"; }
};

} // namespace ObservableTests

using namespace ObservableTests;

// The property starts as true, so the first two writes change nothing and still log three entries
// each. Skipping equal values in any of the three entry points would shorten the expected nine
// entries.
TEST(ObservableProperty, EveryWriteRunsModelTypedAndUntypedStepsEvenWithoutChange)
{
    Spy spy;
    ObservableProperty<bool> property(true, nullptr, spy.Model<bool>());
    spy.Follow(property);

    property.SetValue(true);
    property.NotifyPropertyChanged(true);
    property.SetObjectValue(Engine::Value(false));

    EXPECT_EQ(spy.log, (std::vector<std::string>{"model:true", "typed:true", "object:True",   //
                                                  "model:true", "typed:true", "object:True",   //
                                                  "model:false", "typed:false", "object:False"}));
    EXPECT_FALSE(property.Value());
}

TEST(ObservableProperty, FirstConstructorRaisesNothingAndIgnoresPollWithoutCallback)
{
    Spy spy;
    // A null poll callback makes the property non-pollable, so Poll leaves the 7 alone instead of
    // calling an empty function.
    ObservableProperty<int> property(7, nullptr, spy.Model<int>());
    spy.Follow(property);
    property.Poll();
    EXPECT_EQ(property.Value(), 7);
    EXPECT_FALSE(property.IsActivePollable());
    EXPECT_TRUE(property.IsModifyingModel());
    EXPECT_TRUE(spy.log.empty());
}

TEST(ObservableProperty, PollStoresWhateverTheCallbackWritesAndRaisesOnlyTheTypedEventOnChange)
{
    Spy spy;
    bool reportChange = false;
    int source = 5;
    // Both locals are captured by reference, so the assignments below steer later polls. The
    // callback's return value decides whether the event is raised, while the value it writes is
    // stored either way.
    ObservableProperty<int> property(
        1, [&](int, int& newValue) { newValue = source; return reportChange; }, spy.Model<int>());
    spy.Follow(property);

    property.Poll(); // a different value reported as unchanged is stored silently
    EXPECT_EQ(property.Value(), 5);
    EXPECT_TRUE(spy.log.empty());

    reportChange = true;
    source = 6;
    property.Poll(); // never the model callback, never the untyped event
    EXPECT_EQ(spy.log, (std::vector<std::string>{"typed:6"}));
}

// Unlike the callback form, no change flag is supplied here: the property compares the getter's
// result with what it holds. Polling 3 against 3 stays silent, and 4 against 3 raises "typed:4"
// without running the model callback.
TEST(ObservableProperty, GetterConstructorTakesTheSourceValueSilentlyThenPollsByValue)
{
    Spy spy;
    int source = 3;
    ObservableProperty<int> property([&] { return source; }, spy.Model<int>());
    EXPECT_EQ(property.Value(), 3);
    EXPECT_TRUE(property.IsActivePollable());
    EXPECT_TRUE(spy.log.empty());

    spy.Follow(property);
    property.Poll();
    EXPECT_TRUE(spy.log.empty());
    source = 4;
    property.Poll();
    EXPECT_EQ(spy.log, (std::vector<std::string>{"typed:4"}));
}

TEST(ObservableProperty, CaptureFreeGetterForBoolChoosesTheGetterConstructor)
{
    // A capture-free lambda converts to a function pointer and from there to bool, so the
    // constructor taking a plain value could also accept it as true. Value() would be true in both
    // cases; IsActivePollable() is the check that tells them apart.
    ObservableProperty<bool> property([] { return true; });
    EXPECT_TRUE(property.IsActivePollable());
    EXPECT_TRUE(property.Value());
}

TEST(ObservableProperty, GetterBuiltPollComparesReferencesByIdentity)
{
    Thing same;
    ObservableProperty<IThing*> stable([&]() -> IThing* { return &same; });
    EXPECT_EQ(stable.Value(), &same);

    // Keeps each Thing alive, so every getter call returns an address not seen before. If old ones
    // were freed, the allocator could reuse an address and a poll would see no change.
    std::vector<std::unique_ptr<Thing>> fresh;
    ObservableProperty<IThing*> changing([&]() -> IThing* {
        fresh.push_back(std::make_unique<Thing>());
        return fresh.back().get();
    });

    Spy spy;
    spy.Follow(stable);
    spy.Follow(changing);
    stable.Poll();
    stable.Poll();
    EXPECT_TRUE(spy.log.empty());
    changing.Poll();
    changing.Poll();
    EXPECT_EQ(spy.log, (std::vector<std::string>{"typed:thing", "typed:thing"}));
    EXPECT_EQ(changing.Value(), fresh.back().get());
}

// Each case offers a value of the wrong type through both untyped entry points. The cast has to
// fail before anything is stored or raised, so the old value, the silent event and the
// subscription are checked after both attempts.
TEST(ObservableProperty, FailedUntypedWriteLeavesTheHolderUntouched)
{
    Thing thing;
    Other other;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<IObjectObservableProperty>()> make;
        Engine::Value offered;
        std::string message;
    };
    const Case cases[] = {
        {"int into bool", [] { return std::make_unique<ObservableProperty<bool>>(true); }, Engine::Value(1),
         "Specified cast is not valid: System.Int32 to System.Boolean"},
        {"nothing into bool", [] { return std::make_unique<ObservableProperty<bool>>(true); }, Engine::Value(),
         "Specified cast is not valid: null to System.Boolean"},
        {"bool into int", [] { return std::make_unique<ObservableProperty<int>>(9); }, Engine::Value(true),
         "Specified cast is not valid: System.Boolean to System.Int32"},
        {"float into int", [] { return std::make_unique<ObservableProperty<int>>(9); }, Engine::Value(1.0f),
         "Specified cast is not valid: System.Single to System.Int32"},
        {"unrelated object into reference",
         [&] { return std::make_unique<ObservableProperty<IThing*>>(static_cast<IThing*>(&thing)); },
         Engine::Value(static_cast<Engine::Object*>(&other)),
         "Specified cast is not valid: ObservableTests.Other to ObservableTests.IThing"},
        {"int into reference",
         [&] { return std::make_unique<ObservableProperty<IThing*>>(static_cast<IThing*>(&thing)); },
         Engine::Value(2), "Specified cast is not valid: System.Int32 to ObservableTests.IThing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = c.make();
        // The second untyped entry point belongs to another interface of the same object, hence
        // the cross-cast; the reference form throws if the holder does not implement it.
        auto& notifiable = dynamic_cast<Model::Observable::IObjectPropertyModifiedNotifiable&>(*holder);
        const Engine::Value before = holder->ObjectValue();
        int raised = 0;
        holder->OnObjectValueChanged().Add(
            Delegate<const Engine::Value&>::Lambda(&raised, [&](const Engine::Value&) { ++raised; }));

        for (auto write : {std::function<void()>([&] { holder->SetObjectValue(c.offered); }),
                           std::function<void()>([&] { notifiable.NotifyPropertyChanged(c.offered); })}) {
            // Caught by hand rather than with EXPECT_THROW because the message, which names the
            // source and target types, is compared too.
            try {
                write();
                ADD_FAILURE() << "no exception";
            } catch (const InvalidCastException& error) {
                EXPECT_EQ(error.what(), c.message);
            }
        }
        EXPECT_EQ(holder->ObjectValue(), before);
        EXPECT_EQ(raised, 0);
        EXPECT_EQ(holder->OnObjectValueChanged().Count(), 1u);
    }
}

TEST(ObservableProperty, ReferenceHolderTakesEmptyValuesImplementersAndForgetsDestroyedObjects)
{
    Thing thing;
    Spy spy;
    ObservableProperty<IThing*> property(&thing);
    spy.Follow(property);

    // An empty value is valid for a reference property and becomes null, whereas the bool case
    // above rejects it.
    property.SetObjectValue(Engine::Value());
    EXPECT_EQ(property.Value(), nullptr);
    EXPECT_TRUE(property.ObjectValue().IsEmpty());
    EXPECT_EQ(spy.log, (std::vector<std::string>{"typed:none", "object:null"}));

    property.SetObjectValue(Engine::Value(static_cast<Engine::Object*>(&thing)));
    EXPECT_EQ(property.Value(), &thing);
    EXPECT_EQ(property.ObjectValue().AsObject(), &thing);

    thing.Destroy();
    // The variable thing is still in scope, so the null comes from its destroyed mark. No write
    // happened in between: the property looks at the mark when it is read.
    EXPECT_EQ(property.Value(), nullptr);
    EXPECT_TRUE(property.ObjectValue().IsEmpty());
}

// The value is stored before subscribers run, so 4 survives the exception. The throw comes from
// the typed event and leaves SetValue at once, which is why the untyped subscriber never logs.
TEST(ObservableProperty, ThrowingSubscriberEndsTheWriteWithTheValueStored)
{
    std::vector<std::string> log;
    ObservableProperty<int> property(0);
    property.OnValueChanged().Add(Delegate<int>::Lambda(&log, [](int) { throw std::runtime_error("stop"); }));
    property.OnObjectValueChanged().Add(
        Delegate<const Engine::Value&>::Lambda(&log, [&](const Engine::Value&) { log.push_back("untyped"); }));
    EXPECT_THROW(property.SetValue(4), std::runtime_error);
    EXPECT_EQ(property.Value(), 4);
    EXPECT_TRUE(log.empty());
}

TEST(ObservableProperty, CleanupResetsEverythingButTheHolderStaysUsable)
{
    Spy early, late;
    // The callback would write 8 on any poll, so the 0 still read after Poll() below shows that
    // Cleanup dropped it.
    ObservableProperty<int> property(5, [](int, int& v) { v = 8; return true; }, early.Model<int>());
    early.Follow(property);

    property.Cleanup();
    EXPECT_EQ(property.Value(), 0);
    EXPECT_FALSE(property.IsActivePollable());
    EXPECT_FALSE(property.IsModifyingModel());
    property.Poll();
    EXPECT_EQ(property.Value(), 0);

    late.Follow(property);
    property.SetValue(2);
    // Covers both halves of the reset: Cleanup itself notified nobody, and the later write of 2
    // reached neither the old model callback nor the old subscribers.
    EXPECT_TRUE(early.log.empty());
    EXPECT_EQ(late.log, (std::vector<std::string>{"typed:2", "object:2"}));
}

// The narrower reset: subscribers to both events go, while the value, the poll callback and the
// model callback stay. Writing 1 therefore logs "model:1" and nothing else.
TEST(ObservableProperty, RemoveAllListenersKeepsValueAndCallbacks)
{
    Spy spy;
    ObservableProperty<int> property(5, [](int, int& v) { v = 6; return true; }, spy.Model<int>());
    spy.Follow(property);
    property.RemoveAllListeners();
    EXPECT_EQ(property.Value(), 5);
    EXPECT_TRUE(property.IsActivePollable());
    EXPECT_TRUE(property.IsModifyingModel());
    property.SetValue(1);
    EXPECT_EQ(spy.log, (std::vector<std::string>{"model:1"}));
}
