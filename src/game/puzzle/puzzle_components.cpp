// Scene-file registration of the puzzle's components and records.
#include <typeindex>

#include "engine/io/component_registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/kit/flow/OVL_GamePlay.hpp"
#include "game/puzzle/camera_rotate.hpp"
#include "game/puzzle/dragable_object.hpp"
#include "game/puzzle/manager.hpp"
#include "game/puzzle/placing_objects.hpp"
#include "game/puzzle/puzzle_controls.hpp"

void registerPuzzleComponents(eng::ComponentRegistry& registry) {
  registerPuzzleRecords(registry);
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
      .field("NextLevelText", &Manager::NextLevelText);
  registry.add<DragableObject>("DragableObject")
      .field("ObjectsList", &DragableObject::ObjectsList)
      .field("secondCam", &DragableObject::secondCam)
      .field("mainCam", &DragableObject::mainCam)
      .field("aimHint", &DragableObject::aimHint)
      .field("crosshair", &DragableObject::crosshair)
      .field("crosshairIdleColour", &DragableObject::crosshairIdleColour)
      .field("crosshairAimColour", &DragableObject::crosshairAimColour);
  registry.add<placingObjects>("placingObjects");
  registry.add<cameraRotate>("cameraRotate").field("rotation", &cameraRotate::rotation);
  registry.add<PuzzleControls>("PuzzleControls")
      .field("playButton", &PuzzleControls::playButton)
      .field("nextLevelButtons", &PuzzleControls::nextLevelButtons)
      .field("pauseButtons", &PuzzleControls::pauseButtons)
      .field("resumeButtons", &PuzzleControls::resumeButtons)
      .field("retryButtons", &PuzzleControls::retryButtons)
      .field("menuButtons", &PuzzleControls::menuButtons);
}
