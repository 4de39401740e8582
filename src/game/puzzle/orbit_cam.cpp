// OrbitCam: wrap and clamp the desired values, ease towards them, follow behind,
// pull in front of obstacles, then place the camera.
#include "game/puzzle/orbit_cam.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "game/puzzle/orbit_cam_keys.hpp"
#include "game/puzzle/orbit_cam_mouse.hpp"

namespace {

constexpr double kRadToDeg = 57.29577951308232;

// Into -180 ... 180, as repeated steps of 360 would give (540 -> 180, -540 -> -180),
// in closed form so a huge value cannot stall the frame; fmod is exact, so even
// the largest float lands inside the range.
float wrapAngle(float degrees) {
  const double a = degrees;
  if (a > 180.0) {
    const double r = std::fmod(a - 180.0, 360.0);
    return static_cast<float>(r == 0.0 ? 180.0 : r - 180.0);
  }
  if (a < -180.0) {
    const double r = std::fmod(-180.0 - a, 360.0);
    return static_cast<float>(r == 0.0 ? -180.0 : 180.0 - r);
  }
  return degrees;
}

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Plain comparisons rather than std::clamp: limits authored the wrong way round
// give one of the two limits instead of undefined behaviour.
float clampTo(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// Eases `current` towards `target` by the fraction t, the shorter way round.
float easeAngle(float current, float target, float t) {
  double d = static_cast<double>(target) - current;
  d -= 360.0 * std::floor(d / 360.0);  // [0, 360), negative differences wrap up
  if (d > 180.0) d -= 360.0;
  return static_cast<float>(current + d * t);
}

float easeFraction(double dt, float dampening) {
  return clampTo(static_cast<float>(dt * dampening), 0.0f, 1.0f);
}

// Angle in degrees, 0 ... 180, between two directions; 0 when either is (nearly) null.
float angleBetween(const glm::vec3& a, const glm::vec3& b) {
  const double denom = std::sqrt(static_cast<double>(glm::dot(a, a)) * glm::dot(b, b));
  if (denom < 1e-15) return 0.0f;
  const double c = std::clamp(glm::dot(a, b) / denom, -1.0, 1.0);
  return static_cast<float>(std::acos(c) * kRadToDeg);
}

}  // namespace

void OrbitCam::applyAuthoringDefaults() {
  Target = nullptr;
  Distance = 16.0f;
  Rotation = 0.0f;
  Tilt = 45.0f;
  Smoothing = true;
  ZoomDampening = 5.0f;
  RotationDampening = 5.0f;
  TiltDampening = 5.0f;
  MinDistance = 2.0f;
  MaxDistance = 32.0f;
  MinRotation = -180.0f;
  MaxRotation = 180.0f;
  MinTilt = -15.0f;
  MaxTilt = 85.0f;
  CollisionDetection = true;
  CameraRadius = 0.5f;
  AutoSetIgnoreLayers = false;
  CollisionIgnoreLayerMask = 0;
  FollowBehind = false;
  FollowRotationOffset = 0.0f;
}

void OrbitCam::SnapTo(float distance, float rotation, float tilt) {
  if (std::isfinite(distance)) Distance = currDistance = lastDistance_ = distance;
  if (std::isfinite(rotation)) Rotation = currRotation = lastRotation_ = rotation;
  if (std::isfinite(tilt)) Tilt = currTilt = lastTilt_ = tilt;
}

void OrbitCam::AddStep(float& desired, float step) {
  const float sum = desired + step;
  if (std::isfinite(sum)) desired = sum;
}

void OrbitCam::keepDesiredFinite() {
  Distance = lastDistance_ = finiteOr(Distance, lastDistance_);
  Rotation = lastRotation_ = finiteOr(Rotation, lastRotation_);
  Tilt = lastTilt_ = finiteOr(Tilt, lastTilt_);
}

void OrbitCam::onStarted() {
  // Only the orbit turns the camera.
  if (auto* body = object().getComponent<eng::RigidBody>()) body->freezeRotation = true;
  keepDesiredFinite();
  currDistance = Distance;
  currRotation = Rotation;
  currTilt = Tilt;
}

void OrbitCam::onLateFrame() {
  eng::SceneObject* target = Target.get();
  if (!target) return;

  keepDesiredFinite();
  Rotation = clampTo(wrapAngle(Rotation), MinRotation, MaxRotation);
  Tilt = clampTo(wrapAngle(Tilt), MinTilt, MaxTilt);
  Distance = clampTo(Distance, MinDistance, MaxDistance);
  keepDesiredFinite();  // a limit that is not finite itself

  if (Smoothing) {
    const double dt = time().deltaTime;
    currRotation = easeAngle(currRotation, Rotation, easeFraction(dt, RotationDampening));
    currDistance += (Distance - currDistance) * easeFraction(dt, ZoomDampening);
    currTilt = easeAngle(currTilt, Tilt, easeFraction(dt, TiltDampening));
    // A dampening that is not a number: go straight to the desired value.
    currRotation = finiteOr(currRotation, Rotation);
    currDistance = finiteOr(currDistance, Distance);
    currTilt = finiteOr(currTilt, Tilt);
  } else {
    currRotation = Rotation;
    currDistance = Distance;
    currTilt = Tilt;
  }

  if (FollowBehind) applyFollowBehind(target->transform());
  if (CollisionDetection) pullInFrontOfObstacles(*target);
  placeCamera(target->transform());
}

void OrbitCam::applyFollowBehind(const eng::Transform& target) {
  const glm::vec3 back = -target.forward();
  const float a = angleBetween(back, glm::vec3(0.0f, 0.0f, 1.0f));
  const float s = glm::dot(back, glm::vec3(1.0f, 0.0f, 0.0f)) > 0.0f ? 1.0f : -1.0f;
  // Taken as is, not eased: the camera stays locked behind the target's facing.
  const float behind = FollowRotationOffset + a * s + 180.0f;
  if (std::isfinite(behind)) Rotation = currRotation = lastRotation_ = behind;
}

void OrbitCam::pullInFrontOfObstacles(const eng::SceneObject& target) {
  if (AutoSetIgnoreLayers && CollisionIgnoreLayerMask == 0)
    CollisionIgnoreLayerMask = eng::layerBit(target.layer);

  // The direction comes from where the previous frame placed the camera.
  const glm::vec3 origin = target.transform().position();
  const glm::vec3 toCamera = object().transform().position() - origin;
  const float length = glm::length(toCamera);
  // A camera sitting on the target gives no direction: nothing to sweep along.
  if (!(length > 1e-5f)) return;

  const auto hit = eng::PhysicsWorld::of(engine()).sphereCast(origin, CameraRadius, toCamera / length,
                                                              Distance, ~CollisionIgnoreLayerMask);
  if (hit && hit->object() != &target) currDistance = hit->distance - kCollisionMargin;
}

void OrbitCam::placeCamera(const eng::Transform& target) {
  const glm::quat q = eng::quatFromEuler(glm::vec3(currTilt, currRotation, 0.0f));
  const glm::vec3 offset = q * glm::vec3(0.0f, 0.0f, -currDistance);
  if (auto* camera = object().getComponent<eng::Camera>(); camera && camera->orthographic)
    camera->orthographicSize = currDistance;
  eng::Transform& self = object().transform();
  self.setRotation(q);
  self.setPosition(target.position() + offset);
}
