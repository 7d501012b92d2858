#pragma once

#include "engine/core/Event.h"

namespace Model::Observable {

// The typed side of a value holder. Events of interfaces are reached through accessors returning the event
// itself, so a subscriber can add, remove or replace the whole list.
template <class T>
class IObservableProperty {
public:
    virtual ~IObservableProperty() = default;

    virtual T Value() const = 0;
    virtual void SetValue(T value) = 0;
    virtual Engine::Event<T>& OnValueChanged() = 0;
    virtual void RemoveAllListeners() = 0;
};

} // namespace Model::Observable
