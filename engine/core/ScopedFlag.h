#pragma once

namespace Engine {

// Raises a flag for a scope and puts back what it held when the scope ends, by an exception too: for calls that
// must know whether they run inside themselves.
class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : flag(flag), was(flag) { flag = true; }
    ~ScopedFlag() { flag = was; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag;
    bool was;
};

} // namespace Engine
