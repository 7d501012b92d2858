#pragma once

#include <cstdint>

namespace App {

// How much memory the process uses now: the heap bytes handed out and not yet freed (from the sanitizer's
// allocator when one replaces malloc, else from the C library), and the resident set.
struct MemoryUse {
    std::uint64_t heapBytes = 0;
    std::uint64_t residentBytes = 0;

    static MemoryUse Now();
};

} // namespace App
