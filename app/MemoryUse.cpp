#include "app/MemoryUse.h"

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#define GK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GK_ASAN 1
#endif
#endif

#ifdef GK_ASAN
// From the sanitizer runtime; g++ 12 ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace App {

MemoryUse MemoryUse::Now()
{
    MemoryUse use;
#ifdef GK_ASAN
    // AddressSanitizer's allocator serves every malloc; the C library's counters stay at zero.
    use.heapBytes = __sanitizer_get_current_allocated_bytes();
#elif defined(__EMSCRIPTEN__)
    const struct mallinfo info = mallinfo();
    use.heapBytes = static_cast<std::uint64_t>(info.uordblks);
#else
    const struct mallinfo2 info = mallinfo2();
    use.heapBytes = info.uordblks + info.hblkhd;
#endif
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0, resident = 0;
    if (statm >> pages >> resident)
        use.residentBytes = resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    return use;
}

} // namespace App
