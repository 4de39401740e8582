// OVL_GamePlay, first half: preparing a level, the start countdown, pause and
// resume, retry and the way back to the menu; and the scene-file registration.
#include "game/kit/flow/ovl_game_play.hpp"

#include <string>
#include <typeindex>

#include "engine/audio/effects_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/mediation/ads_manager.hpp"
#include "game/kit/flow/level_in_play.hpp"
#include "game/kit/flow/ovl_interface_controller.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "game/kit/progress/save_data.hpp"

namespace Quorlin::Ovalon {

using Generic::SoundType;
using Shared::PlacementNames;

namespace {

// Takes a gameplay scene from being enabled to being retried or left for the menu. Enabling it
// subscribes PrepareLevel and has the GameManager raise the event, which resets the counters,
// reads level and player, sets the panels and places the character. The optional countdown then
// runs as a routine and reports its end to the GameManager. Pause and resume mirror each other
// over input, time scale, dialogue and music, while retry and the way to the menu share
// ReloadGame. Scene references may be unset or gone, so the helpers skip an absent target.
void show(const eng::Ref<eng::SceneObject>& o, bool on) {
  if (auto* p = o.get()) p->setActive(on);
}

void setText(const eng::Ref<eng::Text>& t, const std::string& text) {
  if (auto* p = t.get()) p->text = text;
}

}  // namespace

// ---- preparing a level ---------------------------------------------------------

void OVL_GamePlay::onEnabled() {
  GameManager& gm = GameManager::Instance();
  // Has to come before InitializeGame, whose raise would otherwise be missed. addUnique keeps a
  // repeated enable from subscribing twice.
  gm.OnGameInitialized.addUnique(this, &OVL_GamePlay::PrepareLevel);
  gm.InitializeGame();  // runs PrepareLevel at once
  gm.InitializeGC();
  AdsManager::HideBanner();
  if (auto* sfx = OVL_SFXController::Instance()) sfx->CrossFadeMusicLoop(SoundType::GamePlayMusic);
  // Sent after InitializeGame because currentLevel is only read from the save in PrepareLevel.
  AdsManager::LevelStartEvent(currentLevel);
  AdsManager::SceneLoadEvent("GamePlay", currentLevel);
}

void OVL_GamePlay::onDisabled() { EndReviveOffer(); }

void OVL_GamePlay::onDestroyed() {
  EndReviveOffer();
  if (auto* b = boundRevive_.get()) b->onClick.removeAll(this);
  // Instance() could build a new manager with its persistent objects in the middle of teardown, so
  // only an existing one is asked.
  if (GameManager* gm = GameManager::Existing()) gm->OnGameInitialized.removeAll(this);
}

void OVL_GamePlay::PrepareLevel() {
  GameManager& gm = GameManager::Instance();
  // One run per enable: if the event is raised again later, a level in progress keeps its score
  // and panels.
  gm.OnGameInitialized.remove(this, &OVL_GamePlay::PrepareLevel);

  gm.Score = 0;
  startCounter = 3;
  rewardAmount = 0;
  GameEnded = false;
  const SaveData* save = SaveData::Instance.get();  // InitializeGame has created it
  currentSublevel = save ? save->SubLevel : 0;
  currentLevel = save ? save->Level : 0;
  currentPlayer = gm.CurrentPlayer;

  show(PauseDialogue, false);
  show(ExitDialogue, false);
  show(GameLooseDialogue, false);
  show(GameWinDialogue, false);
  if (auto* b = ReviveButton.get()) b->object().setActive(false);
  show(RewardPanel, false);
  show(GameWinTitleObject, false);
  show(SubLevelWinTitleObject, false);
  if (EnableSublevelSystem) {
    UpdateSubLevelUI();
    show(SubLevelPanel, true);
  } else {
    show(SubLevelPanel, false);
  }
  show(GameWinMenuButton, true);
  show(GameWinNextButton, true);
  if (EnableStartCounter) {
    show(StartCounterObject, true);
    startRoutine(StartCounterRoutine());
  } else {
    show(StartCounterObject, false);
  }
  show(ScorePanel, EnableScoring);

  SetupCharacter();
}

void OVL_GamePlay::SetupCharacter() {
  if (Players.empty()) {
    eng::log::error(kNoPlayersError);
    return;
  }
  // With the flag off, the characters that are not chosen keep the active state the scene gave
  // them.
  if (DeactivateOnStart)
    for (auto& p : Players) show(p.PlayerObject, false);
  // An index the character list does not cover (a save or selection out of step
  // with the scene) shows nobody rather than reading past the list.
  if (currentPlayer < 0 || static_cast<std::size_t>(currentPlayer) >= Players.size()) {
    eng::log::error("OVL_GamePlay: no character at index " + std::to_string(currentPlayer) + " (" +
                    std::to_string(Players.size()) + " in Players); add the character to the scene");
    // Cleared so that no earlier character is still taken for the current one.
    currentPlayerObj.reset();
    return;
  }
  currentPlayerObj = Players[static_cast<std::size_t>(currentPlayer)].PlayerObject;
  show(currentPlayerObj, true);
  if (RandomSpawn) {
    if (SpawnPoints.empty()) {
      eng::log::warning(
          "OVL_GamePlay: RandomSpawn is on but SpawnPoints is empty; the character stays in place");
      return;
    }
    // The result indexes SpawnPoints directly, so the upper bound has to be exclusive: three
    // points must give 0, 1 or 2.
    const int i = eng::rng().range(0, static_cast<int>(SpawnPoints.size()));
    auto* point = SpawnPoints[static_cast<std::size_t>(i)].get();
    auto* character = currentPlayerObj.get();
    // An empty slot in SpawnPoints, or a missing character object, leaves the character where the
    // scene put it.
    if (point && character) {
      character->transform().setPosition(point->transform().position());
      character->transform().setRotation(point->transform().rotation());
    }
  }
}

eng::Routine OVL_GamePlay::StartCounterRoutine() {
  // Real time: the countdown runs on while the game is paused.
  startCounter = 3;
  setText(StartCounterText, "3");
  CountdownTick();
  co_await eng::WaitReal{1.0};
  while (true) {
    // Compares the value from before the decrement, which gives GO a full second of its own: "3"
    // at 0 s, "2" at 1 s, "1" at 2 s, "GO" at 3 s, and at 4 s the old value is 0, so the counter
    // hides and the start is reported. startCounter ends at -1.
    const std::int32_t before = startCounter--;
    if (before == 0) {
      show(StartCounterObject, false);
      GameManager::Instance().StartCounterComplete();
      co_return;
    }
    setText(StartCounterText, startCounter == 0 ? std::string("GO") : std::to_string(startCounter));
    CountdownTick();
    co_await eng::WaitReal{1.0};
  }
}

void OVL_GamePlay::CountdownTick() {
  OVL_SFXController* sfx = OVL_SFXController::Instance();
  if (!sfx || !sfx->CountDown) return;
  // A source of its own: the kit's one effects source would cut off a placement's
  // sound, since play goes on under the countdown.
  if (!tickSource_) tickSource_ = eng::Ref<eng::EffectsSource>(object().addComponent<eng::EffectsSource>());
  if (auto* tick = tickSource_.get()) tick->play(sfx->CountDown);
}

void OVL_GamePlay::UpdateSubLevelUI() {
  const SaveData* save = SaveData::Instance.get();
  const std::int32_t level = save ? save->Level : 0;
  setText(SubCurrentLevel, std::to_string(level));
  // Widened before adding, since the highest 32-bit level, 2147483647, plus one would overflow;
  // this way it shows 2147483648.
  setText(SubNextLevel, std::to_string(static_cast<std::int64_t>(level) + 1));
  // The bar shows the share of sublevels reached: 2 of 5 fills it to 0.4. A total of 0 gives an
  // empty bar instead of a division by zero.
  if (auto* fill = SubLevelProgress.get())
    fill->fillAmount =
        TotalSubLevels != 0 ? static_cast<float>(currentSublevel) / static_cast<float>(TotalSubLevels) : 0.0f;
}

// Reached through GameManager::UpdateScore, which has already added the points, so the text is
// redrawn from the total.
void OVL_GamePlay::UpdateScore() { setText(ScoreText, std::to_string(GameManager::Instance().Score)); }

// ---- pause, resume, retry, menu ------------------------------------------------

void OVL_GamePlay::SetPlayControls(bool on) {
  // The drag is wired in the scene, while the orbit is found through its PlayInput base on the
  // main camera; either may be absent.
  if (auto* drag = dragableScript.get()) drag->setEnabled(on);
  if (auto* cam = eng::Camera::main(engine()))
    if (auto* orbit = cam->object().getComponent<PlayInput>()) orbit->setEnabled(on);
}

void OVL_GamePlay::ButtonSound() {
  if (auto* sfx = OVL_SFXController::Instance()) sfx->PlaySingleSFX(SoundType::ButtonPressed);
}

void OVL_GamePlay::PauseGame() {
  SetPlayControls(false);
  AdsManager::ShowAds(PlacementNames::PauseScreen);
  ButtonSound();
  show(PauseDialogue, true);
  if (auto* sfx = OVL_SFXController::Instance()) sfx->PauseMusicLoop();
  engine().time().timeScale = OVLSettings::GetPauseTimeScale();
}

void OVL_GamePlay::ResumeGame() {
  SetPlayControls(true);
  // Returns to the configured default; a different scale in force before the pause is not
  // remembered.
  engine().time().timeScale = OVLSettings::GetDefaultTimeScale();
  ButtonSound();
  show(PauseDialogue, false);
  if (auto* sfx = OVL_SFXController::Instance()) sfx->ResumMusicLoop();
}

void OVL_GamePlay::ReloadGame() {
  eng::log::info(kReloadingLine);
  // LoadMainMenu comes through here too, so leaving for the menu asks for the same LevelFailed
  // placement as a retry.
  AdsManager::ShowAds(PlacementNames::LevelFailed);
  // The puzzle's Manager reloads the active scene, so the level starts again from
  // the saved index. A kit scene without the puzzle is reloaded the same way.
  if (LevelInPlay* level = LevelInPlay::Find())
    level->RestartLevel();
  else
    engine().loadScene(engine().activeSceneName());
}

void OVL_GamePlay::LoadMainMenu() {
  // The reload is requested before the menu change, so a fade begun by that change finds a scene
  // load pending and FadeSystem holds the overlay dark, instead of letting the reloaded level show
  // first.
  ReloadGame();
  if (auto* ui = OVL_InterfaceController::Instance()) ui->ReloadMainMenu(EnableSceneReload);
}

// ---- registration --------------------------------------------------------------

}  // namespace Quorlin::Ovalon
