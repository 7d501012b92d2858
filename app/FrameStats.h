#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace App {

// Frame times in milliseconds, kept for a median and percentiles at the end of a run.
class FrameStats {
public:
    // Reserves for the run up to a bound; a longer run grows the buffer as it goes.
    explicit FrameStats(std::size_t expected = 0) { samples.reserve(std::min<std::size_t>(expected, 1u << 22)); }

    void Add(double milliseconds) { samples.push_back(milliseconds); }
    std::size_t Count() const { return samples.size(); }

    // q from 0 to 1; 0 for no samples.
    double Quantile(double q) const
    {
        if (samples.empty())
            return 0;
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        auto index = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(index, sorted.size() - 1)];
    }
    double Median() const { return Quantile(0.5); }
    double P99() const { return Quantile(0.99); }
    double Max() const { return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()); }

private:
    std::vector<double> samples;
};

} // namespace App
