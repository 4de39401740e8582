// Light: the scene's directional light. It shines along its object's forward
// (+Z) direction; it also carries the scene's ambient light. The first live light
// is used; others are ignored.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace eng {

class Light : public Component {
 public:
  glm::vec3 colour{1.0f, 0.96f, 0.9f};
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.7f;  // 0: shadows invisible, 1: no direct light at all in shadow
  // How far in front of the camera shadows reach: the shadow map covers the part of
  // the view up to this distance, so its texels are spent where the camera looks.
  float shadowDistance = 30.0f;
  // World units over which a shadow's edge fades (at least about two map texels).
  float shadowSoftness = 0.08f;
  glm::vec3 ambientColour{0.35f, 0.38f, 0.45f};
};

}  // namespace eng
