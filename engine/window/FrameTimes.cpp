/*
 * Keeps simulation and render times in two rings that share one write position, and takes medians
 * from a partly sorted copy.
 */
#include "engine/window/FrameTimes.h"

#include <algorithm>

namespace Engine {

void FrameTimes::Add(double simulationMs, double renderMs)
{
    simulation[next] = simulationMs;
    render[next] = renderMs;
    next = (next + 1) % kFrames;
    count = std::min(count + 1, kFrames);
}

double FrameTimes::Median(const std::array<double, kFrames>& samples) const
{
    if (count == 0)
        return 0;
    // Until the ring is full the samples are its first count entries.
    std::array<double, kFrames> sorted = samples;
    const auto begin = sorted.begin(), end = sorted.begin() + static_cast<std::ptrdiff_t>(count);
    const auto middle = begin + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(begin, middle, end);
    if (count % 2 == 1)
        return *middle;
    // Everything before middle is no larger, so its maximum is the other central sample: 1, 2, 4,
    // 9 gives (4 + 2) / 2 = 3.
    return (*middle + *std::max_element(begin, middle)) / 2;
}

} // namespace Engine
