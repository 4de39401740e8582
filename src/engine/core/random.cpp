// Engine random numbers.
#include "engine/core/random.hpp"

namespace eng {

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(gen_);
}

float Random::range(float minInclusive, float maxInclusive) {
  if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
  // Closed range: draw on [0, 1] inclusive via a 24-bit integer grid.
  std::uniform_int_distribution<std::uint32_t> d(0, 1u << 24);
  const float t = static_cast<float>(d(gen_)) / static_cast<float>(1u << 24);
  return minInclusive + (maxInclusive - minInclusive) * t;
}

Random& rng() {
  static Random r;
  return r;
}

}  // namespace eng
