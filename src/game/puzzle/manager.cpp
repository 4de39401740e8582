// Manager: level start, the placement judge, hearts, progress and the level advance.
#include "game/puzzle/manager.hpp"

#include <cstdio>

#include "engine/anim/tweens.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/outline.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/mediation/ads_manager.hpp"
#include "game/kit/flow/game_manager.hpp"
#include "game/kit/flow/ovl_game_play.hpp"
#include "game/kit/progress/ovl_player_selection.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "game/kit/progress/save_data.hpp"
#include "game/puzzle/dragable_object.hpp"
#include "game/puzzle/orbit_cam_mouse.hpp"
#include "game/puzzle/placement_feel.hpp"

using Quorlin::Ovalon::AdsManager;
using Quorlin::Ovalon::GameManager;
using Quorlin::Ovalon::OVL_SaveSystem;
using Quorlin::Ovalon::OVL_SFXController;
using Quorlin::Ovalon::saturatingAdd;
using Quorlin::Ovalon::SaveData;
using Quorlin::Ovalon::Generic::SoundType;

namespace {

void setActive(const eng::Ref<eng::SceneObject>& o, bool on) {
  if (auto* p = o.get()) p->setActive(on);
}

template <typename T>
T* at(const std::vector<eng::Ref<T>>& list, std::int32_t i) {
  return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)].get()
                                                             : nullptr;
}

SaveData& liveSave() {
  // The gameplay scene may open before anything has loaded the save (a direct
  // --scene start); load it here rather than play on a default record.
  if (!SaveData::Instance) OVL_SaveSystem::LoadProgress();
  return *SaveData::Instance;
}

void playSound(SoundType sound) {
  if (auto* sfx = OVL_SFXController::Instance()) sfx->PlaySingleSFX(sound);
}

}  // namespace

void Manager::onCreated() {
  generateRand();
  loadLevel(false, false);
}

std::vector<objects>* Manager::runningPositions() {
  return levelList(objectsPosition, GameManager::Instance().CurrentLevel);
}

void Manager::generateRand() {
  SaveData& save = liveSave();
  if (startLevelOverride) {
    save.Level = *startLevelOverride;
    startLevelOverride.reset();
  }
  if (save.Level < 0 || save.Level >= kAuthoredLevels) {
    eng::log::warning("Manager: saved level index " + std::to_string(save.Level) + " is outside 0.." +
                      std::to_string(kAuthoredLevels - 1) + "; playing level index 0");
    save.Level = 0;
  }
  GameManager::Instance().CurrentLevel = save.Level;
  if (auto* t = currentLevelText.get()) t->text = std::to_string(save.LevelDisplay);
  if (auto* t = NextLevelText.get()) t->text = std::to_string(saturatingAdd(save.LevelDisplay, 1));
}

void Manager::loadLevel(bool restartLevel, bool /*winLevel*/) {
  healthCounter = 0;
  for (std::size_t i = 0; i < healthHeart.size(); ++i) {
    if (auto* full = healthHeart[i].get()) full->setEnabled(true);
    if (auto* empty = at(healthHeartBg, static_cast<std::int32_t>(i))) empty->setEnabled(false);
  }
  if (auto* fill = progressFill.get()) fill->fillAmount = 0.0f;

  const std::int32_t level = GameManager::Instance().CurrentLevel;
  if (level >= 1) {
    if (auto* o = at(levelDragable, level - 1)) o->setActive(false);
    if (auto* o = at(allLevels, level - 1)) o->setActive(false);
  }
  if (restartLevel) engine().loadScene(engine().activeSceneName());
  if (auto* o = at(levelDragable, level)) o->setActive(true);
  if (auto* o = at(allLevels, level)) o->setActive(true);
  if (auto* drag = objDragable.get()) drag->objectsShow();
}

void Manager::flyBack(eng::SceneObject* target) {
  DragableObject* drag = objDragable.get();
  if (target && drag) {
    eng::Tweens::of(engine()).moveTo(*target, drag->targetLastPosition, kReturnSeconds);
    if (PlacementFeel* feel = PlacementFeel::Instance())
      feel->refused(target, static_cast<float>(kReturnSeconds));
  }
}

void Manager::giveBack(eng::SceneObject* target) {
  flyBack(target);
  if (auto* drag = objDragable.get()) drag->pickEnabled = true;
}

void Manager::loseHeart(eng::SceneObject* target) {
  const std::int32_t i = healthCounter;
  healthCounter = i + 1;
  if (auto* full = at(healthHeart, i)) full->setEnabled(false);
  if (auto* empty = at(healthHeartBg, i)) empty->setEnabled(true);
  if (PlacementFeel* feel = PlacementFeel::Instance()) feel->heartLost(i);
  flyBack(target);
  if (healthCounter == kHearts) GameManager::Instance().GameLoose();
  if (auto* drag = objDragable.get()) drag->pickEnabled = true;
}

void Manager::playEffect(const std::vector<particleList>& list, bool random, std::optional<SoundType> sound) {
  const int k = random && !list.empty() ? eng::rng().range(0, static_cast<int>(list.size())) : 0;
  if (sound) playSound(*sound);
  if (list.empty()) return;
  if (auto* burst = list[static_cast<std::size_t>(k)].effect.get()) burst->play();
}

void Manager::placeObject(objects& position, eng::SceneObject* target) {
  eng::SceneObject* slot = position.dragableObj.get();
  if (target) target->setActive(false);
  if (auto* renderer = slot->getComponent<eng::MeshRenderer>()) renderer->setEnabled(true);
  if (auto* outline = slot->getComponent<eng::Outline>()) outline->setEnabled(false);
  position.isPlacing = true;
  if (PlacementFeel* feel = PlacementFeel::Instance()) feel->placed(*slot);
  DragableObject* drag = objDragable.get();
  if (drag)
    if (std::vector<objects>* queue = levelList(drag->ObjectsList, GameManager::Instance().CurrentLevel);
        queue && !queue->empty())
      queue->erase(queue->begin());
  if (drag) drag->pickEnabled = true;
  playEffect(passEmoji, true, SoundType::positionCorrect);
  calculateResult(false);
}

void Manager::checkPositionCorrect(eng::SceneObject* positionObj, std::int32_t playerObjType,
                                   eng::SceneObject* target) {
  std::vector<objects>* positions = runningPositions();
  objects* entry = nullptr;
  if (positions && positionObj)
    for (objects& e : *positions)
      if (e.dragableObj && e.dragableObj->name == positionObj->name) {
        entry = &e;
        break;
      }
  // A position that is not listed is an authoring fault: send the object back and
  // let the player go on rather than leave it stranded with picking switched off.
  if (!entry) return giveBack(target);

  if (entry->dragableObjType == playerObjType) {
    auto* renderer = entry->dragableObj->getComponent<eng::MeshRenderer>();
    const bool empty = renderer ? !renderer->enabled() : !entry->isPlacing;
    if (empty) return placeObject(*entry, target);
    // Already filled: a heart and a burst, but no sound.
    loseHeart(target);
    playEffect(failEmoji, true);
    return;
  }

  // The wrong kind costs a heart when the level has a position of the offered kind
  // (a consistent level always has); a kind with none is an authoring fault.
  bool fits = false;
  for (const objects& e : *positions) fits = fits || e.dragableObjType == playerObjType;
  if (fits)
    loseHeart(target);
  else
    giveBack(target);
  playEffect(failEmoji, true, SoundType::positionFalse);
}

std::string Manager::percentText(float p) {
  char number[32];
  std::snprintf(number, sizeof number, "%.7g", static_cast<double>(p));
  return std::string(number) + kScoreSuffix;
}

void Manager::calculateResult(bool completeLevel) {
  if (completeLevel) {
    // The win panel opens here, not through GameManager.GameWin, so the win event
    // the gameplay controller would send goes from here (its reward and review
    // prompt stay out of the puzzle's win). The level is the one its start reported.
    const Quorlin::Ovalon::OVL_GamePlay* gp = gamePlay.get();
    AdsManager::LevelCompletedEvent(gp ? gp->currentLevel : GameManager::Instance().CurrentLevel);
    if (auto* t = winLevelText.get()) t->text = "Level " + std::to_string(liveSave().LevelDisplay);
    cancelCall("openWinPanel");
    callLater("openWinPanel", kWinPanelSeconds, [this] { openWinPanel(); });
  }
  std::vector<objects>* positions = runningPositions();
  const std::size_t n = positions ? positions->size() : 0;
  eng::log::info("totalObjects" + std::to_string(n));
  float p = 0.0f;
  if (positions)
    for (const objects& e : *positions)
      if (e.isPlacing) {
        p = p + (1.0f / static_cast<float>(n)) * 100.0f;
        if (auto* fill = progressFill.get()) fill->fillAmount = p / 100.0f;
      }
  if (auto* t = score.get()) t->text = percentText(p);
}

void Manager::openWinPanel() {
  AdsManager::ShowAds(Quorlin::Shared::PlacementNames::LevelComplete);
  playEffect(levelWinEffect, false);
  if (auto* gp = gamePlay.get()) setActive(gp->GameWinDialogue, true);
  playSound(SoundType::LevelComplete);
  // The panel's next level reloads this scene: it is built a slice a frame while the
  // panel shows, so the reload only swaps it in. The level's last frames (the
  // panel's opening, the end of play) go first.
  engine().prepareScene(engine().activeSceneName(), kPrepareAfterSeconds);
}

void Manager::loadNextLevel() {
  cancelCall("openWinPanel");
  SaveData& save = liveSave();
  save.Level = saturatingAdd(save.Level, 1);
  save.LevelDisplay = saturatingAdd(save.LevelDisplay, 1);
  // Before the level index turns random below, so the unlock outlives it.
  Quorlin::Ovalon::OVL_PlayerSelection::RecordLevelUnlocks(engine(), save, save.Level);
  if (save.Level > kAuthoredLevels - 1) {
    const int r = eng::rng().range(0, kAuthoredLevels);
    save.Level = r;
    GameManager::Instance().CurrentLevel = r;
  }
  // Once, with the level as it will be played; on a helper thread, in order: the
  // tap's frame does not wait for the disk.
  OVL_SaveSystem::SaveProgressInBackground();
  healthCounter = 0;
  engine().loadScene(engine().activeSceneName());
  if (auto* gp = gamePlay.get()) setActive(gp->GameWinDialogue, false);
}

void Manager::Revive() {
  if (healthCounter <= 0) return;
  healthCounter -= 1;
  if (auto* full = at(healthHeart, healthCounter)) full->setEnabled(true);
  if (auto* empty = at(healthHeartBg, healthCounter)) empty->setEnabled(false);
  // The refused object flew back and is still the queue's head: offer it again.
  if (auto* drag = objDragable.get()) {
    drag->pickEnabled = true;
    drag->objectsShow();
  }
}

void Manager::UILoading() {
  if (auto* drag = objDragable.get()) {
    drag->setEnabled(true);
    if (auto* cam = drag->mainCam.get())
      if (auto* mouse = cam->object().getComponent<OrbitCamMouse>()) mouse->setEnabled(true);
  }
  for (const auto& hint : tapToPlayUI) setActive(hint, true);
}
