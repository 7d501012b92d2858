#pragma once

namespace Model::Abstract::ObjectPool {

// A store of reusable instances: Pop hands one out (creating it when none is idle), Push takes it back.
// Virtual bases, so that a pool can also implement a more specific contract over the same IPool.
template <class T>
class IPool {
public:
    virtual ~IPool() = default;
    virtual T Pop() = 0;
    virtual void Push(T instance) = 0;
};

} // namespace Model::Abstract::ObjectPool
