// GainRamp: a gain that changes per sample, never in steps. The game sets a
// target once a frame (a fade routine, a slider); the audio thread moves from the
// gain it ended its last block on toward the target, linearly across each block and
// at most one full scale per `fullScaleSeconds`, so a frame-by-frame volume change
// becomes a continuous line and a cut becomes a short fade: no zipper, no click.
#pragma once

#include <atomic>
#include <cstdint>

namespace eng {

class GainRamp {
 public:
  explicit GainRamp(int sampleRate = 44100, float fullScaleSeconds = 0.02f) : sampleRate_(sampleRate) {
    setFullScaleSeconds(fullScaleSeconds);
  }

  // Any thread.
  void setTarget(float gain);
  float target() const { return target_.load(std::memory_order_relaxed); }
  // How fast the gain may move: one full scale (0 to 1) in this many seconds.
  void setFullScaleSeconds(float seconds);
  // The next block starts from `gain` (a voice that starts anew).
  void jumpTo(float gain);
  // The gain the last block ended on.
  float current() const { return current_.load(std::memory_order_relaxed); }

  // Audio thread: scales interleaved signed 16-bit frames in place.
  void apply(std::int16_t* samples, int frames, int channels);

 private:
  int sampleRate_;
  std::atomic<float> target_{1.0f};
  std::atomic<float> current_{1.0f};
  std::atomic<float> maxStep_{0.0f};  // per frame
};

}  // namespace eng
