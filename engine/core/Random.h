#pragma once

#include <cstdint>

namespace Engine {

// Seedable generator (xorshift64*): the same seed gives the same run on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }

    void Seed(std::uint64_t seed) { state = seed ? seed : 0x9E3779B97F4A7C15ull; }

    // A whole number from minInclusive to maxExclusive - 1; minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive)
    {
        if (maxExclusive <= minInclusive)
            return minInclusive;
        auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
        return static_cast<int>(minInclusive + static_cast<std::int64_t>(Next() % span));
    }

    // A float from min to max.
    float Range(float min, float max) { return min + (max - min) * static_cast<float>(Next() >> 40) / 16777216.0f; }

    std::uint64_t Next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }

private:
    std::uint64_t state;
};

} // namespace Engine
