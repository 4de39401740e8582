// Frame-time statistics of the bench scene.
#include "game/bench/frame_figures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace bench {

FrameFigures summarizeFrames(std::vector<double> frameMs) {
  FrameFigures f;
  // Returning early keeps the zeroes and protects the division by n and the index n / 2 - 1 below.
  if (frameMs.empty()) return f;
  // Sorts the by-value copy, so the caller's frame order is untouched; the median and p99 lookups
  // both need this order.
  std::sort(frameMs.begin(), frameMs.end());
  const std::size_t n = frameMs.size();
  f.frames = static_cast<int>(n);
  f.meanMs = std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / static_cast<double>(n);
  // For 900 frames this averages indices 449 and 450, for 5 it takes index 2.
  f.medianMs = n % 2 ? frameMs[n / 2] : (frameMs[n / 2 - 1] + frameMs[n / 2]) / 2.0;
  // Rank ceil(0.99 n), 1-based; integer maths so 900 frames give rank 891 exactly.
  const std::size_t rank = (99 * n + 99) / 100;
  // The rank is 1-based, hence the minus one: rank 891 of 900 reads index 890.
  f.p99Ms = frameMs[std::clamp<std::size_t>(rank, 1, n) - 1];
  return f;
}

std::string benchLine(const FrameFigures& f, int drawCalls, int count) {
  char line[192];
  std::snprintf(line, sizeof line, "bench frames=%d mean_ms=%.3f median_ms=%.3f p99_ms=%.3f draw_calls=%d",
                f.frames, f.meanMs, f.medianMs, f.p99Ms, drawCalls);
  std::string out = line;
  if (count > 0) out += " count=" + std::to_string(count);
  return out;
}

}  // namespace bench
