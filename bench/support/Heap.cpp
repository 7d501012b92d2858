#include "engine/core/Heap.h"

namespace {
// The benchmarks measure the game's allocator as the game configures it; Google Benchmark owns main.
const bool configured = [] {
    Engine::Heap::Configure();
    return true;
}();
} // namespace
