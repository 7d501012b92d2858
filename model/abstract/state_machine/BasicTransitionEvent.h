/*
 * Pairs the state a change leaves with the one it enters, sharing ownership of both. The machine
 * performs the event only while its current state is the very instance From returns.
 */
#pragma once

#include "model/abstract/state_machine/interfaces/ITransitionEvent.h"

#include <memory>
#include <string>

namespace Model::Abstract::State_Machine {

class BasicTransitionEvent : public Interfaces::ITransitionEvent {
public:
    BasicTransitionEvent(std::shared_ptr<Interfaces::IState> from, std::shared_ptr<Interfaces::IState> to);

    const std::shared_ptr<Interfaces::IState>& From() const override { return from; }
    const std::shared_ptr<Interfaces::IState>& To() const override { return to; }

    // "[Idle => Running]" from the short type names of the two states.
    virtual std::string ToString() const;

protected:
    void SetFrom(std::shared_ptr<Interfaces::IState> value) { from = std::move(value); }
    void SetTo(std::shared_ptr<Interfaces::IState> value) { to = std::move(value); }

private:
    std::shared_ptr<Interfaces::IState> from;
    // May be none: the machine then exits its current state and is left without one.
    std::shared_ptr<Interfaces::IState> to;
};

} // namespace Model::Abstract::State_Machine
