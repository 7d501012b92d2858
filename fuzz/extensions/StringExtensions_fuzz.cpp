// The vector text of saved dropped stacks, both ways. Arbitrary text must read as a vector or fail with the
// game's index or format error; the first twelve bytes, as three floats, must survive writing and reading back.
#include "engine/core/Errors.h"
#include "extensions/StringExtensions.h"
#include "extensions/Vector3Extensions.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

using Extentions::StringExtensions;
using Extentions::Vector3Extensions;

namespace {

[[noreturn]] void Finding(const char* what, const std::string& text)
{
    std::fprintf(stderr, "finding: %s: \"%s\"\n", what, text.c_str());
    std::abort();
}

// The eight decimals round a float finer than 0.125 away from itself; from there up, and at zero, the float's
// own spacing is coarser than the rounding and the value comes back exactly.
bool ReadsBack(float written, float read)
{
    if (written == 0.0f || std::fabs(written) >= 0.125f)
        return read == written;
    return std::fabs(read - written) <= 5e-9f + std::fabs(std::nextafter(written, 1.0f) - written);
}

void RoundTrip(const std::uint8_t* data)
{
    float components[3];
    std::memcpy(components, data, sizeof components);
    for (float c : components)
        if (!std::isfinite(c))
            return;
    Engine::Vec3 vector(components[0], components[1], components[2]);
    std::string text = Vector3Extensions::ToSerializedString(vector);
    Engine::Vec3 read;
    try {
        read = StringExtensions::ToVector3(text);
    } catch (const Engine::GameException& e) {
        Finding(e.what(), text);
    }
    for (int i = 0; i < 3; ++i)
        if (!ReadsBack(vector[i], read[i]))
            Finding("read back differently", text);
    if (Vector3Extensions::ToSerializedString(read) != text)
        Finding("written again differently", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size >= 3 * sizeof(float))
        RoundTrip(data);

    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        Engine::Vec3 read = StringExtensions::ToVector3(text);
        // Whatever reads must write: infinities and NaN included.
        (void)Vector3Extensions::ToSerializedString(read);
    } catch (const Engine::IndexOutOfRangeException&) {
    } catch (const Engine::FormatException&) {
    }
    return 0;
}
