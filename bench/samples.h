// samples.h - what the benchmarks tell of their samples (times in
// milliseconds): a percentile and the largest, 0 for no samples at all.
// The standard library only, as the clients that use it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace paragon::bench {

// The sample at the fraction p (0.5 the median, 0.99 the 99th percentile)
// of the sorted samples, the nearest rank.
inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

inline double largest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

}  // namespace paragon::bench
