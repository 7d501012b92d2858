/*
 * Switches on the allocator's large pages and reports which allocator the build uses, both decided
 * at compile time by GK_MIMALLOC.
 */
#include "engine/core/Heap.h"

#include <fmt/format.h>

#if GK_MIMALLOC
#include <mimalloc.h>
#endif

namespace Engine::Heap {

void Configure()
{
#if GK_MIMALLOC
    mi_option_enable(mi_option_large_os_pages);
#endif
}

std::string Describe()
{
#if GK_MIMALLOC
    // The version is one number whose digits are split: 212 prints as 2.1.2.
    const int version = mi_version();
    return fmt::format("mimalloc {}.{}.{}{}", version / 100, version / 10 % 10, version % 10,
                       mi_option_is_enabled(mi_option_large_os_pages) ? ", large OS pages" : "");
#else
    return "the C library's malloc";
#endif
}

} // namespace Engine::Heap
