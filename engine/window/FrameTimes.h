#pragma once

#include <array>
#include <cstddef>

namespace Engine {

// Simulation and render times of the last frames, for the frame-time panel. Medians, because one slow frame
// (a hitch, a window move) should not move the figure.
class FrameTimes {
public:
    static constexpr std::size_t kFrames = 120;

    void Add(double simulationMs, double renderMs);

    std::size_t Count() const { return count; }
    // Zero before the first frame.
    double MedianSimulationMs() const { return Median(simulation); }
    double MedianRenderMs() const { return Median(render); }

private:
    double Median(const std::array<double, kFrames>& samples) const;

    std::array<double, kFrames> simulation{};
    std::array<double, kFrames> render{};
    std::size_t next = 0;
    std::size_t count = 0;
};

} // namespace Engine
