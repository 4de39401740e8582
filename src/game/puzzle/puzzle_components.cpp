// Registers the puzzle room's components and records with their authored fields.
#include "game/puzzle/puzzle_components.hpp"

#include <typeindex>

#include "engine/io/component_registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/kit/flow/ovl_game_play.hpp"
#include "game/puzzle/camera_rotate.hpp"
#include "game/puzzle/dragable_object.hpp"
#include "game/puzzle/idle_hint.hpp"
#include "game/puzzle/manager.hpp"
#include "game/puzzle/orbit_cam.hpp"
#include "game/puzzle/orbit_cam_keys.hpp"
#include "game/puzzle/orbit_cam_mouse.hpp"
#include "game/puzzle/placement_feel.hpp"
#include "game/puzzle/placing_objects.hpp"
#include "game/puzzle/puzzle_controls.hpp"
#include "game/puzzle/shown_with_panel.hpp"

// Tells the registry which component and record types the puzzle scene may name, and ties each
// authored field name to a member of its class. Records are plain data kept inside components,
// while add() registers the components themselves. Nothing is created or read here; the function
// just fills the registry it is given. The strings are the names scene data uses, so renaming a
// member in C++ is harmless as long as its string stays, while changing a string cuts off data
// already written with it.
void registerPuzzleComponents(eng::ComponentRegistry& registry) {
  // The isPlacing state is registered beside the object and its type, so its starting value can be
  // authored too.
  registry.record<objects>("objects")
      .field("dragableObj", &objects::dragableObj)
      .field("dragableObjType", &objects::dragableObjType)
      .field("isPlacing", &objects::isPlacing);
  // The key "levleNumber" is spelled exactly like the member; authored data has to use the same
  // spelling.
  registry.record<dragableLevel>("dragableLevel")
      .field("levleNumber", &dragableLevel::levleNumber)
      .field("levelObjects", &dragableLevel::levelObjects);
  // One burst per entry. PlacementFeel walks these records in Manager's passEmoji and failEmoji to
  // move the bursts before the judge decides.
  registry.record<particleList>("particleList").field("effect", &particleList::effect);
  // The entries of healthHeart and healthHeartBg belong together by index: PlacementFeel takes the
  // picture from one and the place from the other, so both lists need the same order. The links
  // objDragable and gamePlay matter beyond Manager, since PlacementFeel and PuzzleControls find
  // the cameras, the characters and the pause dialogue through them.
  registry.add<Manager>("Manager")
      .field("objectsPosition", &Manager::objectsPosition)
      .field("isObjectCarry", &Manager::isObjectCarry)
      .field("score", &Manager::score)
      .field("passEmoji", &Manager::passEmoji)
      .field("failEmoji", &Manager::failEmoji)
      .field("levelWinEffect", &Manager::levelWinEffect)
      .field("objDragable", &Manager::objDragable)
      .field("allLevels", &Manager::allLevels)
      .field("levelDragable", &Manager::levelDragable)
      .field("healthHeart", &Manager::healthHeart)
      .field("healthHeartBg", &Manager::healthHeartBg)
      .field("progressFill", &Manager::progressFill)
      .field("tapToPlayUI", &Manager::tapToPlayUI)
      .field("gamePlay", &Manager::gamePlay)
      .field("currentLevelText", &Manager::currentLevelText)
      .field("NextLevelText", &Manager::NextLevelText)
      .field("winLevelText", &Manager::winLevelText);
  // PlacementFeel reads both secondCam, as the tray's camera, and mainCam. With either one unset,
  // its flights start at the object's own world position instead of the matching point on screen.
  registry.add<DragableObject>("DragableObject")
      .field("ObjectsList", &DragableObject::ObjectsList)
      .field("secondCam", &DragableObject::secondCam)
      .field("mainCam", &DragableObject::mainCam)
      .field("aimHint", &DragableObject::aimHint)
      .field("crosshair", &DragableObject::crosshair)
      .field("crosshairIdleColour", &DragableObject::crosshairIdleColour)
      .field("crosshairAimColour", &DragableObject::crosshairAimColour)
      .field("crosshairFilledColour", &DragableObject::crosshairFilledColour)
      .field("heldMarker", &DragableObject::heldMarker);
  // Has no fields, because it looks up the outline on its own object when it needs it.
  registry.add<placingObjects>("placingObjects");
  // No authored fields: its timings are constants in the class, and it builds its helper objects
  // when it starts.
  registry.add<PlacementFeel>("PlacementFeel");
  registry.add<ShownWithPanel>("ShownWithPanel").field("panel", &ShownWithPanel::panel);
  registry.add<IdleHint>("IdleHint")
      .field("progress", &IdleHint::progress)
      .field("idleSeconds", &IdleHint::idleSeconds)
      .field("fadeSeconds", &IdleHint::fadeSeconds);
  registry.add<cameraRotate>("cameraRotate").field("rotation", &cameraRotate::rotation);
  // The play button is a single reference and the others are lists, so several buttons can share
  // an action. An empty entry is skipped when the buttons are wired.
  registry.add<PuzzleControls>("PuzzleControls")
      .field("playButton", &PuzzleControls::playButton)
      .field("nextLevelButtons", &PuzzleControls::nextLevelButtons)
      .field("pauseButtons", &PuzzleControls::pauseButtons)
      .field("resumeButtons", &PuzzleControls::resumeButtons)
      .field("retryButtons", &PuzzleControls::retryButtons)
      .field("menuButtons", &PuzzleControls::menuButtons);
  registry.add<OrbitCam>("OrbitCam")
      .field("Target", &OrbitCam::Target)
      .field("Distance", &OrbitCam::Distance)
      .field("Rotation", &OrbitCam::Rotation)
      .field("Tilt", &OrbitCam::Tilt)
      .field("Smoothing", &OrbitCam::Smoothing)
      .field("ZoomDampening", &OrbitCam::ZoomDampening)
      .field("RotationDampening", &OrbitCam::RotationDampening)
      .field("TiltDampening", &OrbitCam::TiltDampening)
      .field("MinDistance", &OrbitCam::MinDistance)
      .field("MaxDistance", &OrbitCam::MaxDistance)
      .field("MinRotation", &OrbitCam::MinRotation)
      .field("MaxRotation", &OrbitCam::MaxRotation)
      .field("MinTilt", &OrbitCam::MinTilt)
      .field("MaxTilt", &OrbitCam::MaxTilt)
      .field("CollisionDetection", &OrbitCam::CollisionDetection)
      .field("CameraRadius", &OrbitCam::CameraRadius)
      .field("AutoSetIgnoreLayers", &OrbitCam::AutoSetIgnoreLayers)
      .field("CollisionIgnoreLayerMask", &OrbitCam::CollisionIgnoreLayerMask)
      .field("FollowBehind", &OrbitCam::FollowBehind)
      .field("FollowRotationOffset", &OrbitCam::FollowRotationOffset);
  // In the class the speeds begin at 0 and the button at None, so the values for a working rig are
  // expected from these fields. The reference to the OrbitCam is private and is not authored.
  registry.add<OrbitCamMouse>("OrbitCamMouse")
      .field("MouseOrbitButton", &OrbitCamMouse::MouseOrbitButton)
      .field("AlwaysOrbit", &OrbitCamMouse::AlwaysOrbit)
      .field("LockCursorOnMouseDown", &OrbitCamMouse::LockCursorOnMouseDown)
      .field("AllowRotate", &OrbitCamMouse::AllowRotate)
      .field("RotateSpeed", &OrbitCamMouse::RotateSpeed)
      .field("AllowTilt", &OrbitCamMouse::AllowTilt)
      .field("TiltSpeed", &OrbitCamMouse::TiltSpeed)
      .field("AllowZoom", &OrbitCamMouse::AllowZoom)
      .field("ZoomSpeed", &OrbitCamMouse::ZoomSpeed)
      .field("RotateInputAxis", &OrbitCamMouse::RotateInputAxis)
      .field("TiltInputAxis", &OrbitCamMouse::TiltInputAxis)
      .field("ZoomInputAxis", &OrbitCamMouse::ZoomInputAxis);
  // Several names match those of OrbitCamMouse, but they bind to this class's own members, so keys
  // and pointer can have different speeds on one object.
  registry.add<OrbitCamKeys>("OrbitCamKeys")
      .field("AllowRotate", &OrbitCamKeys::AllowRotate)
      .field("RotateSpeed", &OrbitCamKeys::RotateSpeed)
      .field("AllowZoom", &OrbitCamKeys::AllowZoom)
      .field("ZoomSpeed", &OrbitCamKeys::ZoomSpeed)
      .field("AllowTilt", &OrbitCamKeys::AllowTilt)
      .field("TiltSpeed", &OrbitCamKeys::TiltSpeed)
      .field("RotateInputAxis", &OrbitCamKeys::RotateInputAxis)
      .field("ZoomUsesInputAxis", &OrbitCamKeys::ZoomUsesInputAxis)
      .field("ZoomInputAxis", &OrbitCamKeys::ZoomInputAxis)
      .field("ZoomOutKey", &OrbitCamKeys::ZoomOutKey)
      .field("ZoomInKey", &OrbitCamKeys::ZoomInKey)
      .field("TiltInputAxis", &OrbitCamKeys::TiltInputAxis);
}
