#pragma once

#include "engine/core/Value.h"

namespace Model::Observable {

class IObjectPropertyModifiedNotifiable {
public:
    virtual ~IObjectPropertyModifiedNotifiable() = default;
    // Throws Engine::InvalidCastException, leaving the holder as it was, when the value is not of its type.
    virtual void NotifyPropertyChanged(const Engine::Value& value) = 0;
};

} // namespace Model::Observable
