/*
 * Hooks run mid-change: a state is still current when exited, already current when entered.
 */
#pragma once

namespace Model::Abstract::State_Machine::Interfaces {

class IState {
public:
    virtual ~IState() = default;
    virtual void OnStateEntered() = 0;
    virtual void OnStateExited() = 0;
};

} // namespace Model::Abstract::State_Machine::Interfaces
