// cameraRotate: a free rotation of a camera rig by an on-screen stick: yaw about
// the object's own vertical axis, pitch clamped to +-60 degrees. Ignored while an
// object is flying.
#pragma once

#include "engine/core/component.hpp"

class cameraRotate : public eng::Component {
 public:
  static constexpr float kDegreesPerUnit = 8.0f;
  static constexpr float kPitchLimit = 60.0f;

  float rotation = 0.0f;  // current pitch

  void PlayerRotation(float horizontal, float vertical);
};
