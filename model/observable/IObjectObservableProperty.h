#pragma once

#include "engine/core/Event.h"
#include "engine/core/Value.h"

namespace Model::Observable {

// The untyped side of a value holder, for consumers that do not know its type.
class IObjectObservableProperty {
public:
    virtual ~IObjectObservableProperty() = default;

    virtual Engine::Value ObjectValue() const = 0;
    // Throws Engine::InvalidCastException, leaving the holder as it was, when the value is not of its type.
    virtual void SetObjectValue(const Engine::Value& value) = 0;
    virtual Engine::Event<const Engine::Value&>& OnObjectValueChanged() = 0;
    virtual void RemoveAllListeners() = 0;
};

} // namespace Model::Observable
