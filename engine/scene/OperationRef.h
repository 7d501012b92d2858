#pragma once

#include <string_view>
#include <typeinfo>

namespace Engine {

struct OperationInfo;

// The operation of that name registered for the component class, or null: the one search by name, which
// handles and resolved events make once.
const OperationInfo* FindRegisteredOperation(const std::type_info& type, std::string_view name);

// An operation of component class C, named where the code calls it and found in the registry at its first use,
// then kept: later calls search no names. Declare it where its name cannot drift from the call, a static of the
// class or of the calling function; a test can then resolve every one. A name C does not register is looked for
// again at the next use, since registration may come later.
template <class C>
class OperationRef {
public:
    constexpr explicit OperationRef(std::string_view name) : name(name) {}

    std::string_view Name() const { return name; }
    const OperationInfo* Resolve() const
    {
        if (!info)
            info = FindRegisteredOperation(typeid(C), name);
        return info;
    }

private:
    std::string_view name;
    mutable const OperationInfo* info = nullptr;
};

} // namespace Engine
