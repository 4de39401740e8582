// One decoded video picture in RGBA (rows top to bottom, 4 bytes per pixel).
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

struct VideoFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  double time = 0.0;               // presentation time in seconds
  // Increments each time a new picture is presented: a texture upload compares
  // it with the version it last uploaded. 0 before the first picture.
  std::uint64_t version = 0;

  bool empty() const { return width == 0 || height == 0; }
};

}  // namespace eng
