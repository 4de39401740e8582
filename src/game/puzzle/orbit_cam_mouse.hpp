// OrbitCamMouse: pointer control of the OrbitCam on the same object. While its orbit
// button is held a drag turns and tilts the camera; the wheel zooms at any time.
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/input/key_code.hpp"
#include "game/kit/flow/level_in_play.hpp"

class OrbitCam;

class OrbitCamMouse : public Quorlin::Ovalon::PlayInput {
 public:
  // Fresh values; applyAuthoringDefaults() gives the values a newly authored rig gets.
  eng::KeyCode MouseOrbitButton = eng::KeyCode::None;
  bool AlwaysOrbit = false;
  bool LockCursorOnMouseDown = true;
  bool AllowRotate = true;
  float RotateSpeed = 0.0f;
  bool AllowTilt = true;
  float TiltSpeed = 0.0f;
  bool AllowZoom = true;
  float ZoomSpeed = 0.0f;
  std::string RotateInputAxis = "Mouse X";
  std::string TiltInputAxis = "Mouse Y";
  std::string ZoomInputAxis = "Mouse ScrollWheel";

  // The values the authoring tool writes when the component is first added to an
  // object; the running game never calls this.
  void applyAuthoringDefaults();

 protected:
  void onStarted() override;
  void onFrame() override;

 private:
  eng::Ref<OrbitCam> orbit_;
};
