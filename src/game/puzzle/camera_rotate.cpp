// cameraRotate: stick-driven yaw and clamped pitch of a camera rig.
#include "game/puzzle/camera_rotate.hpp"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene_object.hpp"
#include "game/puzzle/manager.hpp"

// Yaw is applied as a quaternion about the rig's local up axis, then read back as an Euler angle
// and rewritten with the clamped pitch and zero roll, so no roll builds up between calls.
void cameraRotate::PlayerRotation(float horizontal, float vertical) {
  if (Manager* m = Manager::Instance(); m && m->isObjectCarry) return;
  eng::Transform& t = object().transform();
  t.localRotation =
      t.localRotation * glm::angleAxis(glm::radians(horizontal * kDegreesPerUnit), glm::vec3(0, 1, 0));
  rotation = std::clamp(rotation + vertical * kDegreesPerUnit, -kPitchLimit, kPitchLimit);
  const float yaw = t.localEulerAngles().y;
  t.setLocalEulerAngles(glm::vec3(-rotation, yaw, 0.0f));
}
