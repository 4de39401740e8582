// OrbitCam: keeps its camera on an orbit around a target. Other components change
// the desired distance, yaw (`Rotation`) and pitch (`Tilt`); this one clamps them,
// eases towards them, keeps out of walls and places the camera in the late phase.
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"

namespace eng {
class ComponentRegistry;
}

class OrbitCam : public eng::Component {
 public:
  // Gap kept between the camera and an obstacle it is pulled in front of.
  static constexpr float kCollisionMargin = 0.05f;

  // Fresh values; applyAuthoringDefaults() gives the values a newly authored rig gets.
  eng::Ref<eng::SceneObject> Target;
  float Distance = 0.0f;
  float Rotation = 0.0f;
  float Tilt = 0.0f;
  bool Smoothing = false;
  float ZoomDampening = 0.0f;
  float RotationDampening = 0.0f;
  float TiltDampening = 0.0f;
  float MinDistance = 0.0f;
  float MaxDistance = 0.0f;
  float MinRotation = 0.0f;
  float MaxRotation = 0.0f;
  float MinTilt = 0.0f;
  float MaxTilt = 0.0f;
  bool CollisionDetection = false;
  float CameraRadius = 0.5f;
  bool AutoSetIgnoreLayers = false;
  std::uint32_t CollisionIgnoreLayerMask = 0;  // one bit per layer
  bool FollowBehind = false;
  float FollowRotationOffset = 0.0f;

  // The values the authoring tool writes when the component is first added to an
  // object; the running game never calls this.
  void applyAuthoringDefaults();

  // Sets the desired and the current values, so the next placement jumps there
  // (a value that is not finite is ignored).
  void SnapTo(float distance, float rotation, float tilt);

  // Adds a controller's step to a desired value. A step or a sum that is not finite
  // (a runaway axis, an absurd pointer jump) is ignored rather than stored.
  static void AddStep(float& desired, float step);

  // The eased values the camera was last placed with (read-only, for the puzzle
  // and for inspection).
  float currentDistance() const { return currDistance; }
  float currentRotation() const { return currRotation; }
  float currentTilt() const { return currTilt; }

 protected:
  void onStarted() override;
  void onLateFrame() override;

 private:
  void applyFollowBehind(const eng::Transform& target);
  void pullInFrontOfObstacles(const eng::SceneObject& target);
  void placeCamera(const eng::Transform& target);

  // Non-finite desired values (from any controller, script or code) fall back to
  // the last finite ones, so the angles never become infinity or NaN.
  void keepDesiredFinite();

  float currDistance = 0.0f;
  float currRotation = 0.0f;
  float currTilt = 0.0f;
  float lastDistance_ = 0.0f;
  float lastRotation_ = 0.0f;
  float lastTilt_ = 0.0f;
};
