#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace Engine {

// Buffers by nesting depth for work that may re-enter itself (an activation that activates more, a contact
// handler that makes another collider leave): each depth leases a list of its own, cleared, and the list keeps
// its capacity for the next lease at that depth, so that steady work allocates nothing.
template <class T>
class ScratchStack {
public:
    // `capacity` is reserved in each list as it is first made.
    explicit ScratchStack(std::size_t capacity) : capacity(capacity) {}

    // Makes the first `depths` lists now (while a level is set up, say) rather than at their first lease.
    void Prepare(std::size_t depths)
    {
        while (buffers.size() < depths)
            buffers.emplace_back(std::make_unique<std::vector<T>>())->reserve(capacity);
    }

    class Lease {
    public:
        explicit Lease(ScratchStack& stack) : stack(stack), list(stack.Acquire()) {}
        ~Lease() { --stack.depth; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

    private:
        ScratchStack& stack;

    public:
        std::vector<T>& list;
    };

private:
    std::vector<T>& Acquire()
    {
        Prepare(depth + 1);
        std::vector<T>& buffer = *buffers[depth++];
        buffer.clear();
        return buffer;
    }

    // Each list on its own, so that a lease's list stays where it is while deeper ones are made; and nothing
    // is allocated until the first lease (an animator per corpse carries one).
    std::vector<std::unique_ptr<std::vector<T>>> buffers;
    std::size_t depth = 0;
    std::size_t capacity;
};

} // namespace Engine
