#pragma once

#include <functional>

namespace Model::Observable {

// Re-reads a value: must always write newValue, returns true when it differs from previousValue.
template <class T>
using PollDelegate = std::function<bool(T previousValue, T& newValue)>;

// Writes a value back into the model.
template <class T>
using ModelCallback = std::function<void(T)>;

// Reads the current value from its source.
template <class T>
using SourceGetter = std::function<T()>;

} // namespace Model::Observable
