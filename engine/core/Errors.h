#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

// The game's violated contracts. what() is exactly the game's own message, so tests compare it whole.
class GameException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

#define GK_DECLARE_EXCEPTION(Name)                 \
    class Name : public GameException {            \
    public:                                        \
        using GameException::GameException;        \
    };

GK_DECLARE_EXCEPTION(InvalidOperationException)
GK_DECLARE_EXCEPTION(InvalidCastException)
GK_DECLARE_EXCEPTION(ArgumentException)
GK_DECLARE_EXCEPTION(KeyNotFoundException)
GK_DECLARE_EXCEPTION(NotImplementedException)
GK_DECLARE_EXCEPTION(IndexOutOfRangeException)
GK_DECLARE_EXCEPTION(FormatException)
GK_DECLARE_EXCEPTION(NullReferenceException)

#undef GK_DECLARE_EXCEPTION

} // namespace Engine
