// OrbitCamMouse: wheel zoom every frame; turn and tilt while the orbit button is held.
#include "game/puzzle/orbit_cam_mouse.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "game/puzzle/orbit_cam.hpp"

void OrbitCamMouse::applyAuthoringDefaults() {
  MouseOrbitButton = eng::KeyCode::PointerSecondary;
  AlwaysOrbit = false;
  LockCursorOnMouseDown = true;
  AllowRotate = true;
  RotateSpeed = 200.0f;
  AllowTilt = true;
  TiltSpeed = 100.0f;
  AllowZoom = true;
  ZoomSpeed = 500.0f;
  RotateInputAxis = "Mouse X";
  TiltInputAxis = "Mouse Y";
  ZoomInputAxis = "Mouse ScrollWheel";
}

void OrbitCamMouse::onStarted() { orbit_ = object().getComponent<OrbitCam>(); }

void OrbitCamMouse::onFrame() {
  OrbitCam* orbit = orbit_.get();
  eng::Input* input = engine().service<eng::Input>();
  if (!orbit || !input) return;
  const float dt = static_cast<float>(time().deltaTime);

  // The wheel (or a pinch) zooms whether or not the button is held.
  if (AllowZoom) OrbitCam::AddStep(orbit->Distance, -input->axis(ZoomInputAxis) * ZoomSpeed * dt);

  if (AlwaysOrbit || input->key(MouseOrbitButton)) {
    if (LockCursorOnMouseDown) {
      input->cursorLocked = true;
      input->cursorVisible = false;
    }
    // Dragging up lowers the pitch.
    if (AllowTilt) OrbitCam::AddStep(orbit->Tilt, -input->axis(TiltInputAxis) * TiltSpeed * dt);
    if (AllowRotate) OrbitCam::AddStep(orbit->Rotation, input->axis(RotateInputAxis) * RotateSpeed * dt);
  } else if (LockCursorOnMouseDown) {
    input->cursorLocked = false;
    input->cursorVisible = true;
  }
}
