#pragma once

#include "engine/time/FramePool.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace Engine {

class RoutineScheduler;

// A timed routine: a coroutine that waits with co_await WaitSeconds{s} or co_await NextFrame{}.
// Create it by calling a coroutine function and hand it to Component::StartRoutine, which runs its first part.
class Routine {
public:
    struct promise_type {
        // User-declared so that g++ 12 does not try to build the promise from the coroutine's arguments.
        promise_type() noexcept {}

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        static void* operator new(std::size_t size) { return FramePool::Allocate(size); }
        static void operator delete(void* pointer, std::size_t size) noexcept { FramePool::Free(pointer, size); }

        RoutineScheduler* scheduler = nullptr;
        double wakeTime = 0;
        std::int64_t wakeFrame = 0;
        std::exception_ptr exception;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            if (handle)
                handle.destroy();
            handle = std::exchange(other.handle, nullptr);
        }
        return *this;
    }
    ~Routine()
    {
        if (handle)
            handle.destroy();
    }

    Handle Release() { return std::exchange(handle, nullptr); }

private:
    explicit Routine(Handle h) : handle(h) {}
    Handle handle;
};

// Resumes at the first frame whose time is at least the given number of seconds later, and never in the
// frame that waited.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

} // namespace Engine
