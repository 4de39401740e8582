// OrbitCamKeys: keyboard axes turn and tilt; an axis or the two zoom keys zoom.
#include "game/puzzle/orbit_cam_keys.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "game/puzzle/orbit_cam.hpp"

// Adds input steps, frame by frame, to the desired distance, yaw and pitch of the OrbitCam on the
// same object. Nothing here moves the camera or applies limits: OrbitCam clamps and eases those
// values in its late phase.
void OrbitCamKeys::applyAuthoringDefaults() {
  AllowRotate = true;
  RotateSpeed = 100.0f;
  AllowZoom = true;
  ZoomSpeed = 10.0f;
  AllowTilt = true;
  TiltSpeed = 50.0f;
  RotateInputAxis = "Horizontal";
  ZoomUsesInputAxis = false;
  ZoomInputAxis = "KbCameraZoom";
  ZoomOutKey = eng::KeyCode::F;
  ZoomInKey = eng::KeyCode::R;
  TiltInputAxis = "Vertical";
}

// Looked up here rather than per frame; without an OrbitCam, onFrame does nothing.
void OrbitCamKeys::onStarted() { orbit_ = object().getComponent<OrbitCam>(); }

void OrbitCamKeys::onFrame() {
  OrbitCam* orbit = orbit_.get();
  eng::Input* input = engine().service<eng::Input>();
  if (!orbit || !input) return;
  const float dt = static_cast<float>(time().deltaTime);

  if (AllowRotate) {
    const float v = input->axis(RotateInputAxis);
    // Speed is per second, so dt keeps the turn independent of frame rate: full axis 1 at speed
    // 100 over 0.02 s adds 2 degrees.
    if (std::abs(v) > kAxisDeadZone) OrbitCam::AddStep(orbit->Rotation, v * RotateSpeed * dt);
  }
  if (AllowZoom) {
    if (ZoomUsesInputAxis) {
      const float v = input->axis(ZoomInputAxis);
      if (std::abs(v) > kAxisDeadZone) OrbitCam::AddStep(orbit->Distance, v * ZoomSpeed * dt);
    } else {
      // Both keys held cancel out.
      if (input->key(ZoomOutKey)) OrbitCam::AddStep(orbit->Distance, ZoomSpeed * dt);
      // A negative step shortens the orbit distance, bringing the camera closer.
      if (input->key(ZoomInKey)) OrbitCam::AddStep(orbit->Distance, -ZoomSpeed * dt);
    }
  }
  if (AllowTilt) {
    const float v = input->axis(TiltInputAxis);
    if (std::abs(v) > kAxisDeadZone) OrbitCam::AddStep(orbit->Tilt, v * TiltSpeed * dt);
  }
}
