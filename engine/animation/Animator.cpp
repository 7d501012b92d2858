#include "engine/animation/Animator.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Engine {

Animator::Animator() { layers.push_back({std::string(kBaseLayer), 1.0f}); }

void Animator::AddState(AnimationState state)
{
    Wake();
    ++revision;
    if (!state.events.empty())
        receivers.Prepare(1); // now, while the scene is set up, rather than at the first event

    for (auto& existing : states)
        if (existing.name == state.name) {
            existing = std::move(state);
            return;
        }
    states.push_back(std::move(state));
    if (currentState.empty())
        Play(states.back().name);
}

const AnimationState* Animator::FindState(std::string_view name) const
{
    for (const auto& state : states)
        if (state.name == name)
            return &state;
    return nullptr;
}

namespace {
template <class Bools>
auto FindBool(Bools& bools, std::string_view name)
{
    return std::find_if(bools.begin(), bools.end(), [name](const auto& entry) { return entry.first == name; });
}
} // namespace

void Animator::SetBool(std::string_view name, bool value)
{
    if (auto found = FindBool(bools, name); found != bools.end())
        found->second = value;
    else
        bools.emplace_back(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const
{
    auto found = FindBool(bools, name);
    return found != bools.end() && found->second;
}

void Animator::AddTriggerTransition(std::string trigger, std::string state)
{
    triggerTransitions[std::move(trigger)] = std::move(state);
}

void Animator::SetTrigger(std::string_view name)
{
    if (auto transition = triggerTransitions.find(name); transition != triggerTransitions.end()) {
        Play(transition->second);
        return;
    }
    if (!IsTriggerSet(name))
        triggers.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name)
{
    if (auto found = std::find(triggers.begin(), triggers.end(), name); found != triggers.end())
        triggers.erase(found);
}

bool Animator::IsTriggerSet(std::string_view name) const
{
    return std::find(triggers.begin(), triggers.end(), name) != triggers.end();
}

void Animator::Play(std::string_view stateName)
{
    Wake();
    const AnimationState* state = FindState(stateName);
    if (!state) {
        Log::Error(fmt::format("[Animator] State \"{}\" could not be found", stateName), this);
        return;
    }
    current = static_cast<std::size_t>(state - states.data());
    currentState.assign(stateName);
    stateTime = 0;
    atStateStart = true;
    ++plays;
}

float Animator::StateTime() const
{
    const AnimationState* state = Current();
    if (!state)
        return 0;
    const double time = CurrentStateTime();
    if (state->loop && state->length > 0)
        return static_cast<float>(std::fmod(time, static_cast<double>(state->length)));
    return static_cast<float>(time);
}

bool Animator::NothingDue() const
{
    const AnimationState* state = Current();
    return !state || (state->events.empty() && (state->loop || state->next.empty()) && !atStateStart);
}

double Animator::CurrentStateTime() const
{
    if (!restClockRunning)
        return stateTime;
    const double time = stateTime + (GetScene().Time() - restingSince);
    const AnimationState* state = Current();
    return state && !state->loop ? std::min(time, static_cast<double>(std::max(state->length, 0.0f))) : time;
}

void Animator::Rest()
{
    if (resting)
        return;
    resting = true;
    restClockRunning = true;
    restingSince = GetScene().Time();
    SetEveryFrameEnabled(false);
}

void Animator::Wake()
{
    if (!resting)
        return;
    stateTime = CurrentStateTime();
    resting = false;
    restClockRunning = false;
    SetEveryFrameEnabled(true);
}

// While the level is set up, rather than at the first event, which would allocate in a steady frame.
void Animator::OnStart()
{
    if (std::any_of(states.begin(), states.end(), [](const AnimationState& state) { return !state.events.empty(); }))
        ResolveEvents();
}

void Animator::OnActivation()
{
    if (resting) {
        restClockRunning = true;
        restingSince = GetScene().Time();
    }
}

// An inactive animator's time stands still, as it would if "every frame" still called it.
void Animator::OnDeactivation()
{
    if (restClockRunning) {
        stateTime = CurrentStateTime();
        restClockRunning = false;
    }
}

int Animator::AddLayer(std::string name, float weight)
{
    if (int existing = GetLayerIndex(name); existing >= 0)
        return existing;
    layers.push_back({std::move(name), weight});
    return static_cast<int>(layers.size()) - 1;
}

int Animator::GetLayerIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool Animator::CheckLayer(int index) const
{
    if (index >= 0 && index < LayerCount())
        return true;
    Log::Error(fmt::format("[Animator] Layer index {} is out of range", index), this);
    return false;
}

const std::string& Animator::GetLayerName(int index) const
{
    static const std::string none;
    return CheckLayer(index) ? layers[static_cast<std::size_t>(index)].name : none;
}

void Animator::SetLayerWeight(int index, float weight)
{
    if (CheckLayer(index))
        layers[static_cast<std::size_t>(index)].weight = weight;
}

float Animator::GetLayerWeight(int index) const
{
    return CheckLayer(index) ? layers[static_cast<std::size_t>(index)].weight : 0.0f;
}

void Animator::EveryFrame()
{
    Advance(GetScene().DeltaTime());
    if (NothingDue() && IsActive())
        Rest();
}

// An event fires once each time the state's time passes it: once for a state that plays through, once per pass
// for a looping one. Events at time 0 fire as the state begins. They fire in time order, ties in the order the
// state lists them; each one is found as the first due after the last fired, so firing needs no list.
void Animator::Advance(float seconds)
{
    Wake();
    const AnimationState* state = Current();
    if (!state)
        return;
    if (!state->loop && !state->next.empty() && stateTime >= state->length && !atStateStart) {
        Play(state->next);
        state = Current();
        if (!state)
            return;
    }
    const double length = std::max(state->length, 0.0f);
    const bool loops = state->loop && length > 0;
    const double from = stateTime;
    const double to = loops ? from + seconds : std::min(from + seconds, length);
    const bool includeStart = atStateStart;
    stateTime = to;
    atStateStart = false;
    if (state->events.empty())
        return;

    const double firstPass = loops ? std::floor(from / length) : 0;
    const double lastPass = loops ? std::floor(to / length) : 0;
    const std::uint32_t playsBefore = plays;
    const std::uint32_t revisionBefore = revision;
    const std::size_t stateIndex = current;
    Ref<Animator> self(this);
    // The last fired: its time and index in the list; an index of -1 lets every event at `from` fire.
    double lastWhen = from;
    std::ptrdiff_t lastIndex = includeStart ? -1 : PTRDIFF_MAX;
    for (;;) {
        const auto& events = states[stateIndex].events;
        double nextWhen = 0;
        std::ptrdiff_t nextIndex = -1;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const double at = std::clamp(static_cast<double>(events[i].time), 0.0, length);
            const auto index = static_cast<std::ptrdiff_t>(i);
            for (double pass = firstPass; pass <= lastPass; ++pass) {
                const double when = pass * length + at;
                if (when > to)
                    break;
                const bool afterLast = when > lastWhen || (when == lastWhen && index > lastIndex);
                if (afterLast && (nextIndex < 0 || when < nextWhen)) {
                    nextWhen = when;
                    nextIndex = index;
                }
            }
        }
        if (nextIndex < 0)
            return;
        Fire(stateIndex, static_cast<std::size_t>(nextIndex));
        if (!self || plays != playsBefore || revision != revisionBefore)
            return; // an event destroyed the animator, played another state or changed the states
        lastWhen = nextWhen;
        lastIndex = nextIndex;
    }
}

Animator::EventReceivers Animator::ReceiversOf(std::size_t stateIndex, std::size_t eventIndex)
{
    // A node's components are only ever appended (they leave with their node): their count tells of a change.
    if (!resolved.built || resolved.statesRevision != revision ||
        resolved.componentCount != GetNode().ComponentCount() ||
        resolved.operationsRevision != ComponentRegistry::OperationsRevision())
        ResolveEvents();
    return resolved.events[resolved.firstEventOfState[stateIndex] + eventIndex];
}

void Animator::ResolveEvents()
{
    const Node& node = GetNode();
    resolved.firstEventOfState.clear();
    resolved.events.clear();
    resolved.receivers.clear();
    for (const AnimationState& state : states) {
        resolved.firstEventOfState.push_back(static_cast<std::uint32_t>(resolved.events.size()));
        for (const AnimationEvent& event : state.events) {
            EventReceivers span{static_cast<std::uint32_t>(resolved.receivers.size()), 0};
            for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
                const Component& component = node.ComponentAt(i);
                if (const OperationInfo* operation = FindRegisteredOperation(typeid(component), event.operation)) {
                    resolved.receivers.emplace_back(static_cast<std::uint32_t>(i), operation);
                    ++span.count;
                }
            }
            resolved.events.push_back(span);
        }
    }
    resolved.built = true;
    resolved.statesRevision = revision;
    resolved.componentCount = node.ComponentCount();
    resolved.operationsRevision = ComponentRegistry::OperationsRevision();
}

void Animator::Fire(std::size_t stateIndex, std::size_t eventIndex)
{
    // The event reaches every component of the node that registers its operation, as an animation event reaches
    // every behaviour of its object; the list is taken first since an operation may add components.
    const AnimationEvent& event = states[stateIndex].events[eventIndex];
    Node& node = GetNode();
    Scene& scene = GetScene();
    ScratchStack<Receiver>::Lease lease(this->receivers);
    std::vector<Receiver>& receivers = lease.list;
    const std::uint32_t revisionBefore = revision;
    const EventReceivers found = ReceiversOf(stateIndex, eventIndex);
    for (std::uint32_t k = found.first; k < found.first + found.count; ++k) {
        Component& component = node.ComponentAt(resolved.receivers[k].first);
        if (!component.Destroyed())
            receivers.emplace_back(&component, resolved.receivers[k].second);
    }
    if (receivers.empty()) {
        Log::Error(fmt::format("[Animator] Animation event \"{}\" has no receiver on node \"{}\"", event.operation,
                               node.Name()),
                   this);
        return;
    }
    for (auto& entry : receivers) {
        if (revision != revisionBefore)
            return; // the event itself may be gone
        // Not a structured binding: clang before 16 cannot capture one in a lambda.
        Component* component = entry.first.Get();
        const auto* operation = entry.second;
        if (!component)
            continue;
        std::span<const Value> arguments;
        if (!event.argument.IsEmpty())
            arguments = std::span<const Value>(&event.argument, 1);
        scene.Guard(*component, "animation event", [&] { operation->invoke(*component, arguments); });
    }
}

} // namespace Engine
