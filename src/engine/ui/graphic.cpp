// Graphic: shared helpers of the drawn elements.
#include "engine/ui/graphic.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

glm::u8vec4 toBytes(glm::vec4 c) {
  auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace eng
