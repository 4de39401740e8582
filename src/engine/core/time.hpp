// Frame clock. Scaled time follows timeScale (pause uses a small scale, not 0);
// unscaled ("real") time ignores it. The engine advances it once per frame.
#pragma once

#include <cstdint>

namespace eng {

struct Time {
  double deltaTime = 0.0;          // scaled seconds of the current frame
  double unscaledDeltaTime = 0.0;  // real seconds of the current frame
  double time = 0.0;               // scaled seconds since start
  double unscaledTime = 0.0;       // real seconds since start
  double timeScale = 1.0;          // global scale applied to deltaTime
  std::int64_t frameCount = 0;     // frames begun so far (first frame is 1)
  int targetFrameRate = -1;        // -1: platform default (vsync); otherwise a cap
  // Frames run back to back: no vsync wait and no pacing sleep, whatever
  // targetFrameRate says (frame-time measurements want the frame itself).
  bool uncapped = false;

  // Real frame times longer than this are clamped so a stall (debugger, load)
  // does not make timers and tweens jump.
  static constexpr double kMaxDelta = 0.25;

  void advance(double realDelta) {
    if (realDelta < 0.0) realDelta = 0.0;
    if (realDelta > kMaxDelta) realDelta = kMaxDelta;
    unscaledDeltaTime = realDelta;
    deltaTime = realDelta * (timeScale < 0.0 ? 0.0 : timeScale);
    unscaledTime += unscaledDeltaTime;
    time += deltaTime;
    ++frameCount;
  }
};

}  // namespace eng
