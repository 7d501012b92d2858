#pragma once

#include "engine/core/Delegate.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Engine {

// Multicast event with value semantics: copy it, add or remove a handler, assign it back.
// Raising calls the handlers as the list stood when the raise began: one removed during the raise still runs,
// one added does not. The list is shared copy-on-write, so a raise takes its snapshot without allocating.
template <class... Args>
class Event {
public:
    using Handler = Delegate<Args...>;

    void Add(Handler handler)
    {
        Unshare();
        handlers->push_back(std::move(handler));
    }

    // Removes the last occurrence, as C#'s delegate removal does.
    void Remove(const Handler& handler)
    {
        if (!handlers)
            return;
        auto found = std::find(handlers->rbegin(), handlers->rend(), handler);
        if (found == handlers->rend())
            return;
        // Taken before unsharing: a raise in progress holds the old list, so the copy is a different vector.
        const auto index = std::distance(found, handlers->rend()) - 1;
        Unshare();
        handlers->erase(handlers->begin() + index);
    }

    template <auto Method, class Receiver>
    void Add(Receiver* receiver)
    {
        Add(Handler::template Bind<Method>(receiver));
    }

    template <auto Method, class Receiver>
    void Remove(Receiver* receiver)
    {
        Remove(Handler::template Bind<Method>(receiver));
    }

    Event& operator+=(Handler handler)
    {
        Add(std::move(handler));
        return *this;
    }
    Event& operator-=(const Handler& handler)
    {
        Remove(handler);
        return *this;
    }

    // The list keeps its storage unless a raise holds it, so that subscribing again allocates nothing.
    void Clear()
    {
        if (handlers && handlers.use_count() == 1)
            handlers->clear();
        else
            handlers.reset();
    }
    bool Empty() const { return !handlers || handlers->empty(); }
    std::size_t Count() const { return handlers ? handlers->size() : 0; }
    bool Contains(const Handler& handler) const
    {
        return handlers && std::find(handlers->begin(), handlers->end(), handler) != handlers->end();
    }

    template <class... CallArgs>
    void Raise(CallArgs&&... args) const
    {
        if (Empty())
            return;
        std::shared_ptr<std::vector<Handler>> snapshot = handlers;
        for (const Handler& handler : *snapshot)
            handler(args...);
    }

private:
    void Unshare()
    {
        if (!handlers)
            handlers = std::make_shared<std::vector<Handler>>();
        else if (handlers.use_count() > 1)
            handlers = std::make_shared<std::vector<Handler>>(*handlers);
    }

    std::shared_ptr<std::vector<Handler>> handlers;
};

} // namespace Engine
