#include "model/abstract/state_machine/ABasicStateMachine.h"

#include "engine/core/Errors.h"
#include "model/abstract/state_machine/StateTypeName.h"

#include <utility>

namespace Model::Abstract::State_Machine {

using Interfaces::IState;
using Interfaces::ITransitionEvent;

ABasicStateMachine::ABasicStateMachine(std::shared_ptr<StateMap> states, std::shared_ptr<EventMap> events,
                                       std::shared_ptr<TransitionQueue> transitionQueue,
                                       std::shared_ptr<IState> currentState)
    : states(std::move(states)), events(std::move(events)), transitionQueue(std::move(transitionQueue)),
      currentState(std::move(currentState))
{
}

void ABasicStateMachine::Handle(std::type_index eventType)
{
    auto found = events->find(eventType);
    if (found == events->end())
        throw Engine::KeyNotFoundException("[ABasicStateMachine] EVENT " + StateTypeName::Of(eventType) +
                                           " NOT FOUND");
    if (transitionInProgress) {
        transitionQueue->push(found->second);
        return;
    }
    PerformTransition(found->second);
}

void ABasicStateMachine::PerformTransition(const std::shared_ptr<ITransitionEvent>& transitionEvent)
{
    // Held so that a subscriber unregistering the event cannot free it mid-call.
    std::shared_ptr<ITransitionEvent> keep = transitionEvent;
    if (currentState != keep->From())
        throw Engine::InvalidOperationException("[ABasicStateMachine] CURRENT STATE " +
                                                StateTypeName::OfObject(currentState.get()) +
                                                " IS NOT EQUAL TO TRANSITION FROM STATE " +
                                                StateTypeName::OfObject(keep->From().get()));
    // A change a subscriber makes is its own, drained as its own; only this event's change returns to the drain.
    const bool drained = std::exchange(drainedByCaller, false);
    OnEventFired.Raise(*keep);
    drainedByCaller = drained;
    // A subscriber may have changed the state; the change starts from wherever it left it.
    PerformTransition(currentState, keep->To());
}

// The queue is drained by a loop, in the order a drain after every change would give: a change made by the loop
// returns to it, so any number of queued events costs no stack. A hook that throws leaves the machine idle in
// the state it reached, with the rest of the queue waiting for the next change.
void ABasicStateMachine::PerformTransition(std::shared_ptr<IState> previous, std::shared_ptr<IState> next)
{
    const bool returnToDrain = std::exchange(drainedByCaller, false);
    transitionInProgress = true;
    try {
        OnCurrentStateChangeStarted.Raise(previous.get(), next.get());
        if (currentState)
            currentState->OnStateExited();
        currentState = next;
        if (next)
            next->OnStateEntered();
        OnCurrentStateChangeFinished.Raise(previous.get(), next.get());
    } catch (...) {
        transitionInProgress = false;
        throw;
    }
    transitionInProgress = false;
    if (returnToDrain)
        return;

    while (!transitionQueue->empty()) {
        std::shared_ptr<ITransitionEvent> queued = transitionQueue->front();
        transitionQueue->pop();
        drainedByCaller = true;
        try {
            PerformTransition(queued);
        } catch (...) {
            drainedByCaller = false;
            throw;
        }
        drainedByCaller = false;
    }
}

void ABasicStateMachine::TransitToImmediately(std::type_index stateType)
{
    auto found = states->find(stateType);
    if (found == states->end())
        throw Engine::KeyNotFoundException("[ABasicStateMachine] STATE " + StateTypeName::Of(stateType) +
                                           " NOT FOUND");
    PerformTransition(currentState, found->second);
}

void ABasicStateMachine::TransitToImmediatelyOfTypeParameter(std::type_index stateType)
{
    auto found = states->find(stateType);
    if (found == states->end())
        throw Engine::KeyNotFoundException("[BasicStateMachine] STATE " + StateTypeName::Of(stateType) +
                                           " NOT FOUND");
    PerformTransition(currentState, found->second);
}

} // namespace Model::Abstract::State_Machine
