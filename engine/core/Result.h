#pragma once

#include <string>
#include <utility>

namespace Engine {

// Why an operation failed, saying what to do; never empty. Converts to a Result of any type.
struct Failure {
    std::string message;
};

// What an operation the outside world may refuse (a file, a device, the database) gives back: its value, or the
// failure's message; `value` is default-made then. Failures that carry more than one message, or a kind the caller
// acts on, have results of their own (LoadResult, SqlitePreferenceStore::OpenResult).
template <class T = void>
struct [[nodiscard]] Result {
    T value{};
    std::string error; // empty when the operation worked

    Result() = default;
    Result(T made) : value(std::move(made)) {}
    Result(Failure failure) : error(std::move(failure.message)) {}
    explicit operator bool() const { return error.empty(); }
    T* operator->() { return &value; }
    const T* operator->() const { return &value; }
};

template <>
struct [[nodiscard]] Result<void> {
    std::string error;

    Result() = default;
    Result(Failure failure) : error(std::move(failure.message)) {}
    explicit operator bool() const { return error.empty(); }
};

} // namespace Engine
