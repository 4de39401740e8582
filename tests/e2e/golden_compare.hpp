// Image comparison for the golden screenshots: two RGBA images match when few
// enough pixels differ by more than a threshold in some channel. Software GL
// (llvmpipe) may shift an edge's coverage by a level or two between builds; a
// visual regression moves whole areas.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace golden {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // top row first, tightly packed
};

struct Tolerance {
  int channel = 40;            // a pixel differs when some channel is off by more than this (of 255)
  double maxFraction = 0.004;  // the images match while at most this share of pixels differ
};

struct Comparison {
  bool sameSize = false;
  std::int64_t differing = 0;
  double fraction = 1.0;
  bool matches = false;
  Image diff;  // differing pixels red over a faded copy of the reference

  std::string describe() const {
    if (!sameSize) return "the sizes differ";
    return std::to_string(differing) + " pixels differ (" + std::to_string(fraction * 100.0) + " %)";
  }
};

inline Comparison compare(const Image& reference, const Image& actual, const Tolerance& tolerance) {
  Comparison c;
  c.sameSize = reference.width == actual.width && reference.height == actual.height &&
               reference.rgba.size() == actual.rgba.size() && !reference.rgba.empty();
  if (!c.sameSize) return c;
  c.diff = reference;
  const std::size_t pixels = reference.rgba.size() / 4;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* r = &reference.rgba[i * 4];
    const std::uint8_t* a = &actual.rgba[i * 4];
    int worst = 0;
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(r[k]) - int(a[k])));
    std::uint8_t* d = &c.diff.rgba[i * 4];
    if (worst > tolerance.channel) {
      ++c.differing;
      d[0] = 255, d[1] = 0, d[2] = 0;
    } else {
      for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>(128 + r[k] / 4);
    }
    d[3] = 255;
  }
  c.fraction = static_cast<double>(c.differing) / static_cast<double>(pixels);
  c.matches = c.fraction <= tolerance.maxFraction;
  return c;
}

}  // namespace golden
