#pragma once

#include <string>
#include <typeindex>

namespace Model::Abstract::State_Machine {

class StateTypeName {
public:
    // The class name without its namespace, as the machine's messages print it.
    static std::string Of(std::type_index type);
    // The dynamic type of the object; "NULL" when there is none, so a message can always be built.
    template <class T>
    static std::string OfObject(const T* object)
    {
        return object ? Of(std::type_index(typeid(*object))) : std::string(kAbsent);
    }

    static constexpr const char* kAbsent = "NULL";
};

} // namespace Model::Abstract::State_Machine
