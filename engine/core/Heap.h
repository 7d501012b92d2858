#pragma once

#include <string>

namespace Engine::Heap {

// First thing in main. A stress level's objects are spread over hundreds of megabytes, and every frame walks a
// share of them: with mimalloc linked (the default build), its memory comes from large OS pages, so that the walk
// does not also miss the TLB on every other object. Does nothing in a build on the C library's malloc.
void Configure();

// The allocator and its settings, for run summaries: figures of the two differ by a fifth on a large level.
std::string Describe();

} // namespace Engine::Heap
