#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace Engine {

// A callable with identity. Two delegates are equal when they have the same receiver and the same operation,
// so a handler is removed by naming it again: Delegate<>::Bind<&Stack::OnSlotInitialized>(this).
// A lambda's operation is its own closure type, so the same lambda expression with the same receiver compares
// equal; give it the receiver explicitly.
template <class... Args>
class Delegate {
public:
    Delegate() = default;

    template <auto Method, class Receiver>
    static Delegate Bind(Receiver* receiver)
    {
        Delegate d;
        d.receiver = receiver;
        d.operation = &Tag<std::integral_constant<decltype(Method), Method>>;
        // One captured pointer fits std::function's local buffer: binding does not allocate.
        d.call = [receiver](Args... args) { (receiver->*Method)(std::forward<Args>(args)...); };
        return d;
    }

    template <class F>
        requires std::is_invocable_v<F&, Args...>
    static Delegate Lambda(const void* receiver, F&& function)
    {
        Delegate d;
        d.receiver = receiver;
        d.operation = &Tag<std::decay_t<F>>;
        d.call = std::forward<F>(function);
        return d;
    }

    template <class... CallArgs>
    void operator()(CallArgs&&... args) const
    {
        call(std::forward<CallArgs>(args)...);
    }

    explicit operator bool() const { return static_cast<bool>(call); }

    friend bool operator==(const Delegate& a, const Delegate& b)
    {
        return a.receiver == b.receiver && a.operation == b.operation;
    }

    const void* Receiver() const { return receiver; }

private:
    template <class>
    static constexpr char Tag = 0;

    const void* receiver = nullptr;
    const void* operation = nullptr;
    std::function<void(Args...)> call;
};

} // namespace Engine
