#include "model/abstract/state_machine/ABasicStateMachine.h"

#include "engine/core/Errors.h"
#include "model/abstract/state_machine/StateTypeName.h"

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
    OnEventFired.Raise(*keep);
    // A subscriber may have changed the state; the change starts from wherever it left it.
    PerformTransition(currentState, keep->To());
}

void ABasicStateMachine::PerformTransition(std::shared_ptr<IState> previous, std::shared_ptr<IState> next)
{
    transitionInProgress = true;
    OnCurrentStateChangeStarted.Raise(previous.get(), next.get());
    if (currentState)
        currentState->OnStateExited();
    currentState = next;
    if (next)
        next->OnStateEntered();
    OnCurrentStateChangeFinished.Raise(previous.get(), next.get());
    transitionInProgress = false;

    if (!transitionQueue->empty()) {
        std::shared_ptr<ITransitionEvent> queued = transitionQueue->front();
        transitionQueue->pop();
        PerformTransition(queued);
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
