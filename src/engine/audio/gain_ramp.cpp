// GainRamp: the per-sample line toward the target.
#include "engine/audio/gain_ramp.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

void GainRamp::setTarget(float gain) {
  target_.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed);
}

void GainRamp::setFullScaleSeconds(float seconds) {
  const float frames = std::max(1.0f, seconds * static_cast<float>(sampleRate_));
  maxStep_.store(1.0f / frames, std::memory_order_relaxed);
}

void GainRamp::jumpTo(float gain) { current_.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed); }

void GainRamp::apply(std::int16_t* samples, int frames, int channels) {
  if (frames <= 0 || channels <= 0) return;
  const float from = current_.load(std::memory_order_relaxed);
  const float to = target_.load(std::memory_order_relaxed);
  const float limit = maxStep_.load(std::memory_order_relaxed);
  // Across the whole block, unless that is faster than the limit allows; computed
  // from the block's start so no rounding piles up.
  const float n = static_cast<float>(frames);
  const bool reaches = std::abs(to - from) <= limit * n;
  const float step = reaches ? (to - from) / n : (to > from ? limit : -limit);
  float g = from;
  for (int f = 0; f < frames; ++f) {
    g = reaches && f == frames - 1 ? to : from + step * static_cast<float>(f + 1);
    for (int c = 0; c < channels; ++c) {
      std::int16_t& s = samples[f * channels + c];
      s = static_cast<std::int16_t>(std::lround(std::clamp(static_cast<float>(s) * g, -32768.0f, 32767.0f)));
    }
  }
  current_.store(g, std::memory_order_relaxed);
}

}  // namespace eng
