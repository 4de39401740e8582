// DragableObject: turns taps into placements. Each frame it aims by the main
// camera's centre ray (outlining the position it finds), and a release over the
// offered object, seen through the tray's second camera, sends that object to the
// aimed position; 0.2 s later the Manager judges the placement.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "game/kit/flow/level_in_play.hpp"
#include "game/puzzle/puzzle_records.hpp"

namespace eng {
class Camera;
class Image;
}  // namespace eng

class DragableObject : public Quorlin::Ovalon::PlayInput {
 public:
  static constexpr double kFlightSeconds = 0.2;
  static constexpr float kTrayFieldOfView = 83.3f;
  static constexpr double kOfferScaleSeconds = 1.0;
  // How long the "aim first" hint stays up after a cancelled pick.
  static constexpr double kHintSeconds = 1.5;

  // ---- authored --------------------------------------------------------------
  std::vector<dragableLevel> ObjectsList;  // per level, the queue of loose objects
  eng::Ref<eng::Camera> secondCam;         // shows the tray; picking casts through it
  eng::Ref<eng::Camera> mainCam;           // carries the orbit rig; aims by its centre
  // Shown briefly when a pick is cancelled because no position was aimed at.
  eng::Ref<eng::SceneObject> aimHint;
  // The centre mark; its colour switches to crosshairAimColour while a position is aimed at.
  eng::Ref<eng::Image> crosshair;
  glm::vec4 crosshairIdleColour{1.0f, 1.0f, 1.0f, 0.55f};
  glm::vec4 crosshairAimColour{1.0f, 0.85f, 0.1f, 1.0f};
  // Aimed at a position that is already filled: a tap there costs a heart.
  glm::vec4 crosshairFilledColour{0.95f, 0.3f, 0.25f, 1.0f};
  // Sits on the held destination while the centre ray rests elsewhere: a tap still
  // sends the object there. Coloured as the crosshair would be on that position.
  eng::Ref<eng::Image> heldMarker;

  // ---- runtime ---------------------------------------------------------------
  std::int32_t currentType = 0;
  eng::Ref<eng::SceneObject> target;
  eng::Ref<eng::SceneObject> lastObject;
  eng::Ref<eng::SceneObject> oldOutlineObject;
  glm::vec3 targetLastPosition{0.0f};
  bool pickEnabled = true;

  void objectsShow();
  void correctCase();
  void ResetPickBool() { pickEnabled = true; }

  // True while the centre ray rests on a position (this frame's aiming).
  bool aimingAtPosition() const { return aimedNow_; }
  // The destination a tap would send the object to (aimed now or held), or null.
  eng::SceneObject* heldDestination() const;
  // A position whose object has been placed (its filled look is on).
  static bool positionFilled(const eng::SceneObject& position);
  // The head of the running level's queue, or null when the queue is empty.
  eng::SceneObject* offeredObject() const;

 protected:
  void onCreated() override;
  void onFrame() override;

 private:
  void raycastThroughCamera();
  eng::SceneObject* ReturnClickedObject();
  void cancelPick();
  void showAimHint();
  void updateCrosshair();

  bool aimedNow_ = false;
};
