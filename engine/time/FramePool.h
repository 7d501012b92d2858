#pragma once

#include <cstddef>

namespace Engine {

// Free lists by size class for coroutine frames: a routine started in steady state reuses the frame of one
// that ended, so starting and ending routines allocates nothing once the game has warmed up. A class that runs
// out doubles its frames at once.
class FramePool {
public:
    static void* Allocate(std::size_t size);
    static void Free(void* pointer, std::size_t size) noexcept;
};

} // namespace Engine
