#include "model/abstract/state_machine/BasicTransitionEvent.h"

#include "model/abstract/state_machine/StateTypeName.h"

namespace Model::Abstract::State_Machine {

BasicTransitionEvent::BasicTransitionEvent(std::shared_ptr<Interfaces::IState> from,
                                           std::shared_ptr<Interfaces::IState> to)
    : from(std::move(from)), to(std::move(to))
{
}

std::string BasicTransitionEvent::ToString() const
{
    // Built by appending: g++ 12 warns falsely (-Wrestrict) on a literal + a temporary string.
    std::string text = "[";
    text += StateTypeName::OfObject(from.get());
    text += " => ";
    text += StateTypeName::OfObject(to.get());
    text += "]";
    return text;
}

} // namespace Model::Abstract::State_Machine
