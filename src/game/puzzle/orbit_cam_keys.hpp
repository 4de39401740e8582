// OrbitCamKeys: key control of the OrbitCam on the same object. Keyboard axes turn
// and tilt the camera; an axis or a pair of keys zooms.
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/input/key_code.hpp"

class OrbitCam;

class OrbitCamKeys : public eng::Component {
 public:
  // Axis values this small count as no input (a resting analogue stick).
  static constexpr float kAxisDeadZone = 0.001f;

  // Fresh values; applyAuthoringDefaults() gives the values a newly authored rig gets.
  bool AllowRotate = false;
  float RotateSpeed = 0.0f;
  bool AllowZoom = false;
  float ZoomSpeed = 0.0f;
  bool AllowTilt = false;
  float TiltSpeed = 0.0f;
  std::string RotateInputAxis = "Horizontal";
  bool ZoomUsesInputAxis = false;
  std::string ZoomInputAxis = "KbCameraZoom";
  eng::KeyCode ZoomOutKey = eng::KeyCode::F;
  eng::KeyCode ZoomInKey = eng::KeyCode::R;
  std::string TiltInputAxis = "Vertical";

  // The values the authoring tool writes when the component is first added to an
  // object; the running game never calls this.
  void applyAuthoringDefaults();

 protected:
  void onStarted() override;
  void onFrame() override;

 private:
  eng::Ref<OrbitCam> orbit_;
};
