#pragma once

#include "engine/core/Errors.h"
#include "engine/core/Ref.h"
#include "model/abstract/object_pool/IPool.h"

#include <memory>
#include <stack>
#include <utility>
#include <vector>

namespace Model::Abstract::ObjectPool {

// The idle instances, last in first out. A vector underneath, so that a stack that has held n instances
// takes n again without allocating.
template <class T>
using PoolStack = std::stack<T, std::vector<T>>;

namespace Detail {
template <class T>
bool IsAlive(const T&)
{
    return true;
}
// An instance on a node queued for destruction (its own or an ancestor's) dies at the end of the frame: handed
// out now, it would die in use.
template <class T>
bool IsAlive(const Engine::Ref<T>& instance)
{
    T* alive = instance.Get();
    if (!alive)
        return false;
    if constexpr (requires { alive->GetNode().DestroyQueued(); }) {
        for (const auto* node = &alive->GetNode(); node; node = node->Parent())
            if (node->DestroyQueued())
                return false;
    }
    return true;
}
} // namespace Detail

// The generic pool: subclasses say how an instance is made and what happens around Pop and Push.
// The stack is shared with whoever handed it in, never copied.
template <class T>
class APool : public virtual IPool<T> {
public:
    explicit APool(std::shared_ptr<PoolStack<T>> pool) : pool(std::move(pool))
    {
        if (!this->pool)
            throw Engine::ArgumentException("[APool] THE STACK OF A POOL CANNOT BE NONE");
    }

    // The instance pushed most recently, else a new one; then OnBeforePop.
    T Pop() override
    {
        // An idle instance destroyed, or queued for destruction, with its holding node can never be handed out again.
        while (!pool->empty() && !Detail::IsAlive(pool->top()))
            pool->pop();
        T instance = pool->empty() ? CreateNewInstance() : TakeTop();
        OnBeforePop(instance);
        return instance;
    }

    // Nothing is checked: an instance pushed twice is handed out twice.
    void Push(T instance) override
    {
        pool->push(instance);
        OnAfterPush(instance);
    }

protected:
    virtual T CreateNewInstance() = 0;
    virtual void OnBeforePop(const T& /*instance*/) {}
    virtual void OnAfterPush(const T& /*instance*/) {}

    std::shared_ptr<PoolStack<T>> pool;

private:
    T TakeTop()
    {
        T instance = std::move(pool->top());
        pool->pop();
        return instance;
    }
};

} // namespace Model::Abstract::ObjectPool
