#pragma once

#include "engine/core/Event.h"
#include "model/abstract/state_machine/interfaces/IStateMachine.h"
#include "model/abstract/state_machine/interfaces/ITransitionEvent.h"

#include <memory>
#include <queue>
#include <typeindex>
#include <unordered_map>

namespace Model::Abstract::State_Machine {

// Event-driven machine over registered state and event instances. Events handled while a state change runs
// wait in the queue and are performed, oldest first, once it ends; an event handled from OnEventFired runs
// at once, nested, because the change has not begun yet.
class ABasicStateMachine : public Interfaces::IStateMachine {
public:
    using StateMap = std::unordered_map<std::type_index, std::shared_ptr<Interfaces::IState>>;
    using EventMap = std::unordered_map<std::type_index, std::shared_ptr<Interfaces::ITransitionEvent>>;
    using TransitionQueue = std::queue<std::shared_ptr<Interfaces::ITransitionEvent>>;

    bool TransitionInProgress() const final { return transitionInProgress; }
    Interfaces::IState* CurrentState() const final { return currentState.get(); }

    Engine::Event<Interfaces::ITransitionEvent&> OnEventFired;

    using IStateMachine::Handle;
    void Handle(std::type_index eventType) final;

    using IStateMachine::TransitToImmediately;
    void TransitToImmediately(std::type_index stateType) override;

protected:
    // The collections are shared with the caller, not copied. The initial state is not entered.
    ABasicStateMachine(std::shared_ptr<StateMap> states, std::shared_ptr<EventMap> events,
                       std::shared_ptr<TransitionQueue> transitionQueue,
                       std::shared_ptr<Interfaces::IState> currentState);

    virtual void PerformTransition(const std::shared_ptr<Interfaces::ITransitionEvent>& transitionEvent);
    // Not overridable: exit, entry, the two change events and the draining of the queue, in this order.
    void PerformTransition(std::shared_ptr<Interfaces::IState> previous, std::shared_ptr<Interfaces::IState> next);

    void TransitToImmediatelyOfTypeParameter(std::type_index stateType) override;

    void SetTransitionInProgress(bool value) { transitionInProgress = value; }
    void SetCurrentState(std::shared_ptr<Interfaces::IState> value) { currentState = std::move(value); }

    std::shared_ptr<StateMap> states;
    std::shared_ptr<EventMap> events;
    std::shared_ptr<TransitionQueue> transitionQueue;

private:
    bool transitionInProgress = false;
    // Set by the drain for the one change it starts, so that change comes back to it instead of draining.
    bool drainedByCaller = false;
    std::shared_ptr<Interfaces::IState> currentState;
};

} // namespace Model::Abstract::State_Machine
