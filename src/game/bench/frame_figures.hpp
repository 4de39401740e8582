// Frame-time figures of a measured run (mean, median, 99th percentile) and the
// one result line the bench scene prints.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct FrameFigures {
  int frames = 0;
  double meanMs = 0.0;
  double medianMs = 0.0;
  double p99Ms = 0.0;
};

// Nearest-rank percentiles: the median of an even count is the mean of the two
// middle values; p99 is the smallest value with at least 99% of frames at or below
// it (so one slow frame in a hundred shows). Zeroes for no frames.
FrameFigures summarizeFrames(std::vector<double> frameMs);

// "bench frames=900 mean_ms=M median_ms=D p99_ms=P draw_calls=C", times with
// three decimals; a scaled run (count > 0) adds " count=N".
std::string benchLine(const FrameFigures& figures, int drawCalls, int count = 0);

}  // namespace bench
