/*
 * One change between two states; the machine compares From by identity with its current state
 * before moving to To.
 */
#pragma once

#include "model/abstract/state_machine/interfaces/IState.h"

#include <memory>

namespace Model::Abstract::State_Machine::Interfaces {

class ITransitionEvent {
public:
    virtual ~ITransitionEvent() = default;
    virtual const std::shared_ptr<IState>& From() const = 0;
    virtual const std::shared_ptr<IState>& To() const = 0;
};

} // namespace Model::Abstract::State_Machine::Interfaces
