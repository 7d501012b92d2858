#pragma once

#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace Engine {

class Container;

// A component's field that the dependency container fills when the component is set up, before its
// "on creation". Declared to the container with Container::Declare, so that every injected field is named.
// A service that can be destroyed (a component) reads empty once it is gone.
template <class T>
class Inject {
public:
    T* Get() const { return guarded && !owner ? nullptr : target; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

private:
    friend class Container;

    void Fill(T* service, Ref<Object> serviceObject, bool isObject)
    {
        target = service;
        owner = serviceObject;
        guarded = isObject;
    }

    T& Checked() const
    {
        T* alive = Get();
        if (!alive)
            throw NullReferenceException("[Inject] The injected field is empty");
        return *alive;
    }

    T* target = nullptr;
    Ref<Object> owner;
    bool guarded = false;
};

} // namespace Engine
