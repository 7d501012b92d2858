#pragma once

#include "engine/core/Event.h"
#include "model/abstract/state_machine/interfaces/IState.h"

#include <typeindex>

namespace Model::Abstract::State_Machine::Interfaces {

// States and events are looked up by their type alone: one registered instance per type.
class IStateMachine {
public:
    virtual ~IStateMachine() = default;

    virtual bool TransitionInProgress() const = 0;
    virtual IState* CurrentState() const = 0;

    // (previous state, new state); either may be absent.
    Engine::Event<IState*, IState*> OnCurrentStateChangeStarted;
    Engine::Event<IState*, IState*> OnCurrentStateChangeFinished;

    template <class TEvent>
    void Handle()
    {
        Handle(std::type_index(typeid(TEvent)));
    }
    virtual void Handle(std::type_index eventType) = 0;

    // A derived machine that overrides the state-type overload hides this one from name lookup; bring it back
    // with `using ABasicStateMachine::TransitToImmediately;`.
    template <class TState>
    void TransitToImmediately()
    {
        TransitToImmediatelyOfTypeParameter(std::type_index(typeid(TState)));
    }
    virtual void TransitToImmediately(std::type_index stateType) = 0;

protected:
    // The type-parameter overload behind the template, which cannot be virtual itself.
    virtual void TransitToImmediatelyOfTypeParameter(std::type_index stateType) = 0;
};

} // namespace Model::Abstract::State_Machine::Interfaces
