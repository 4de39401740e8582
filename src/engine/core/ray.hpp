// A ray in world space (cameras make them, physics casts them).
#pragma once

#include <glm/glm.hpp>

namespace eng {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  glm::vec3 pointAt(float distance) const { return origin + direction * distance; }
};

}  // namespace eng
