// PointLight: a lamp that lights what lies within `range` of its object, fading
// smoothly to nothing at the range. It casts no shadow. The renderer uses the
// first kMaxPointLights live ones of the loaded scenes.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace eng {

class PointLight : public Component {
 public:
  static constexpr int kMaxPointLights = 8;
  glm::vec3 colour{1.0f, 0.85f, 0.6f};
  float intensity = 1.0f;
  float range = 6.0f;  // world units
};

}  // namespace eng
