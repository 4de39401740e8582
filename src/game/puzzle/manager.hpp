// Manager: the puzzle's judge. It loads the running level, judges each placement
// (a fitting kind on an empty position is placed, anything else costs one of three
// hearts), keeps the progress bar and percentage, plays the success, failure and
// win effects, opens the win panel and advances to the next level.
//
// A tap becomes a placement in this order, which is required behaviour (each step
// reads what the one before left):
//
//   step who             when          what
//   1    DragableObject  every frame   aims by the main camera's centre ray; the aimed position
//                                      (tag "objPosition") is outlined and stays the destination
//   2    DragableObject  pointer up    a hit on the offered object through the tray camera picks
//                                      it (Manager.isObjectCarry); picking pauses (pickEnabled)
//   3    DragableObject  same frame    a position aimed: the object flies there (0.2 s); none:
//                                      cancelPick, the aim hint, the object stays on offer
//   4    DragableObject  +0.2 s        correctCase asks the Manager to judge
//   5    Manager                       checkPositionCorrect: right kind on an empty position is
//                                      placed (sound, burst, queue head removed, the progress
//                                      bar); else a heart goes and the object flies back (0.7 s);
//                                      the third heart ends the level through GameManager
//   6    DragableObject                correctCase goes on: objectsShow offers the queue's next
//                                      head, or, the queue empty, calls calculateResult(true)
//   7    Manager                       calculateResult: bar and percentage; on a win the win
//                                      event, the ad, the win effect and the win panel
//
// A win opens the gameplay controller's win panel directly: the puzzle's win is its
// own, with none of the kit's reward, review prompt or sub-level count; only the
// level's win event goes to analytics, through the ad facade. A loss goes
// through GameManager.GameLoose, because the loss panel, its revive offer and the
// loss counter belong to the kit's gameplay controller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "game/kit/flow/level_in_play.hpp"
#include "game/puzzle/puzzle_records.hpp"
#include "game/shared/enums.hpp"
#include "game/shared/singleton.hpp"

namespace eng {
class ComponentRegistry;
class Image;
class Text;
}  // namespace eng
namespace Quorlin::Ovalon {
class OVL_GamePlay;
}

class DragableObject;

class Manager : public Singleton<Manager>, public Quorlin::Ovalon::LevelInPlay {
 public:
  static constexpr int kHearts = 3;              // the level is lost when healthCounter reaches this
  static constexpr int kAuthoredLevels = 5;      // level indices 0 to 4
  static constexpr double kReturnSeconds = 0.7;  // a refused object flies back in this time
  static constexpr const char* kScoreSuffix = " % !";
  // The win panel waits this long (scaled) after the last placement landed, so the
  // landing, its burst and the character's cheer are seen before the panel covers them.
  static constexpr double kWinPanelSeconds = 0.6;
  // The next level's build ahead begins this long (real time) after the win panel
  // opened, so the win effect and the end of play go undisturbed, and takes a few
  // frames: ready well before most taps on the panel's next level (an earlier tap
  // has the rest built at once).
  static constexpr double kPrepareAfterSeconds = 0.5;

  // ---- authored --------------------------------------------------------------
  std::vector<dragableLevel> objectsPosition;  // position lists per level
  bool isObjectCarry = false;                  // an object is picked and travelling
  eng::Ref<eng::Text> score;
  std::vector<particleList> passEmoji;
  std::vector<particleList> failEmoji;
  std::vector<particleList> levelWinEffect;
  eng::Ref<DragableObject> objDragable;
  std::vector<eng::Ref<eng::SceneObject>> allLevels;      // scenery per level
  std::vector<eng::Ref<eng::SceneObject>> levelDragable;  // loose objects per level
  std::vector<eng::Ref<eng::Image>> healthHeart;
  std::vector<eng::Ref<eng::Image>> healthHeartBg;
  eng::Ref<eng::Image> progressFill;
  std::vector<eng::Ref<eng::SceneObject>> tapToPlayUI;
  eng::Ref<Quorlin::Ovalon::OVL_GamePlay> gamePlay;
  eng::Ref<eng::Text> currentLevelText;
  eng::Ref<eng::Text> NextLevelText;
  // On the win panel: "Level N" with the displayed number of the level just won.
  eng::Ref<eng::Text> winLevelText;

  // ---- runtime ---------------------------------------------------------------
  std::int32_t healthCounter = 0;  // hearts lost in this level

  // QA start level (--level N): taken once by the next Manager, which plays
  // that index instead of the saved one.
  static inline std::optional<std::int32_t> startLevelOverride;

  void checkPositionCorrect(eng::SceneObject* positionObj, std::int32_t playerObjType,
                            eng::SceneObject* target);
  void calculateResult(bool completeLevel);
  void loadLevel(bool restartLevel, bool winLevel);
  void loadNextLevel();
  void generateRand();
  void UILoading() override;
  void RestartLevel() override { loadLevel(true, false); }
  void Revive() override;

  // The position list of the running level (empty when the index has none).
  std::vector<objects>* runningPositions();
  // The percentage text for p, as the score text shows it ("25 % !").
  static std::string percentText(float p);

 protected:
  void onCreated() override;

 private:
  void loseHeart(eng::SceneObject* target);
  void placeObject(objects& position, eng::SceneObject* target);
  // Sends `target` back to where it was picked (0.7 s) and lets the player pick again.
  void giveBack(eng::SceneObject* target);
  void flyBack(eng::SceneObject* target);
  // Draws one entry of `list` (at random, or the first), plays `sound` if given,
  // then the entry's burst: the draw comes first, as the judge's steps say.
  void playEffect(const std::vector<particleList>& list, bool random,
                  std::optional<Quorlin::Ovalon::Generic::SoundType> sound = std::nullopt);
  // The delayed half of a win: the ad, the win effect, the panel and its sound.
  void openWinPanel();
};
