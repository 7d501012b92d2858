#pragma once

#include <cstdint>

// Counts global operator new calls in the benchmark binary (the replacement lives in AllocationCounter.cpp).
namespace Bench {
std::uint64_t Allocations();
}
