/*
 * Turns a type into its short name, as an owned string that messages can extend.
 */
#include "model/abstract/state_machine/StateTypeName.h"

#include "engine/core/Object.h"

namespace Model::Abstract::State_Machine {

std::string StateTypeName::Of(std::type_index type)
{
    return std::string(Engine::ShortName(Engine::DottedTypeName(type)));
}

} // namespace Model::Abstract::State_Machine
