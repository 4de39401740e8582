// SkyGradient: the sky that cameras clearing to CameraClear::Sky draw behind the
// scene, blended from the zenith down to the horizon and on below it; the first
// live one of the loaded scenes is used, so each level can bring its own. Lit
// surfaces between fogStart and fogEnd from the camera fade into the horizon
// colour, so the ground's far edge melts into the sky (fogEnd 0: no fog).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace eng {

class SkyGradient : public Component {
 public:
  glm::vec3 zenithColour{0.25f, 0.5f, 0.9f};
  glm::vec3 horizonColour{0.75f, 0.87f, 0.97f};
  glm::vec3 groundColour{0.45f, 0.5f, 0.55f};  // looking below the horizon
  float fogStart = 0.0f;
  float fogEnd = 0.0f;
};

}  // namespace eng
