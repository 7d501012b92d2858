#pragma once

#include "engine/animation/AnimationState.h"
#include "engine/core/Ref.h"
#include "engine/core/ScratchStack.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

struct OperationInfo;

// The animation controller of a node: bool parameters, triggers, states played by name, layers with weights,
// and animation events. It keeps what was set, for the game to read back and a renderer to show; triggers stay
// set until reset, since no transition consumes them.
class Animator final : public Component {
public:
    static constexpr std::string_view kBaseLayer = "Base Layer";

    Animator();

    // A state of the same name is replaced. The first state added plays at once.
    void AddState(AnimationState state);
    const AnimationState* FindState(std::string_view name) const;

    void SetBool(std::string_view name, bool value);
    // False for a parameter never set.
    bool GetBool(std::string_view name) const;

    // Setting the trigger plays the state at once and uses the trigger up.
    void AddTriggerTransition(std::string trigger, std::string state);

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    // Starts the state from its beginning; an unknown name is logged and changes nothing.
    void Play(std::string_view stateName);
    // Empty while no state plays.
    const std::string& CurrentState() const { return currentState; }
    // Seconds into the current state: wraps for a looping state, stops at the length otherwise.
    float StateTime() const;

    // Layer 0 is the base layer, weight 1. Adding a name that exists returns its index.
    int AddLayer(std::string name, float weight = 0);
    // -1 for a name no layer has.
    int GetLayerIndex(std::string_view name) const;
    int LayerCount() const { return static_cast<int>(layers.size()); }
    const std::string& GetLayerName(int index) const;
    // An index out of range is logged and changes nothing (or reads 0).
    void SetLayerWeight(int index, float weight);
    float GetLayerWeight(int index) const;

    // Moves the current state on by that many seconds and fires the events it passes, in time order.
    void Advance(float seconds);
    // A state with nothing due (a loop without events, or one that stays on its last moment) leaves "every frame":
    // its time goes on by the scene's clock, so thousands of resting animators cost nothing per frame.
    void EveryFrame() override;
    void OnStart() override;
    void OnActivation() override;
    void OnDeactivation() override;

private:
    struct Layer {
        std::string name;
        float weight;
    };

    using Receiver = std::pair<Ref<Component>, const OperationInfo*>;
    // Which components of the node receive each event, found once for these states, the node's components and
    // the registered operations, so that firing compares no names. Spans of `receivers`, by state then event.
    struct EventReceivers {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    struct ResolvedEvents {
        bool built = false;
        std::uint32_t statesRevision = 0;
        std::size_t componentCount = 0;
        std::uint32_t operationsRevision = 0;
        std::vector<std::uint32_t> firstEventOfState;
        std::vector<EventReceivers> events;
        std::vector<std::pair<std::uint32_t, const OperationInfo*>> receivers; // component index on the node
    };
    using Bools = std::vector<std::pair<std::string, bool>>;

    const AnimationState* Current() const { return current < states.size() ? &states[current] : nullptr; }
    bool NothingDue() const;
    // stateTime with the time spent resting added.
    double CurrentStateTime() const;
    void Rest();
    void Wake();
    EventReceivers ReceiversOf(std::size_t stateIndex, std::size_t eventIndex);
    void ResolveEvents();
    void Fire(std::size_t stateIndex, std::size_t eventIndex);
    bool CheckLayer(int index) const;

    std::vector<AnimationState> states;
    // A controller has a handful of parameters, set every frame by walking crowds: a short list in one block is
    // read in one or two cache lines, where a tree's nodes were each a miss of their own.
    Bools bools;
    std::vector<std::string> triggers;
    std::vector<Layer> layers;
    std::map<std::string, std::string, std::less<>> triggerTransitions;

    std::string currentState;
    std::size_t current = static_cast<std::size_t>(-1); // index of currentState in states
    double stateTime = 0;  // since the state began, not wrapped
    bool atStateStart = false; // the events at time 0 are still due
    bool resting = false;
    bool restClockRunning = false; // resting and active: the scene's time counts
    double restingSince = 0;
    std::uint32_t plays = 0; // tells an event loop that an event played another state
    std::uint32_t revision = 0; // tells an event loop that an event changed the states it reads
    // Reused by every event, so that firing one allocates nothing, nested firings too.
    ScratchStack<Receiver> receivers{4};
    ResolvedEvents resolved;
};

} // namespace Engine
