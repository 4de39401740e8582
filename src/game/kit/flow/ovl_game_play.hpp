// OVL_GamePlay: the kit's controller of the gameplay screen. Each time it is enabled
// it prepares a level (counters, panels, character, start countdown, music, level
// start events); while the level runs it pauses, resumes, retries and returns to the
// menu; at the end it runs the win or loss (ovl_game_play_results.cpp): sub-levels,
// review prompt, rewards, revive offer and the result placements. A level ends once.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene_object.hpp"
#include "game/kit/flow/game_manager.hpp"
#include "game/kit/flow/level_in_play.hpp"
#include "game/kit/progress/ovl_records.hpp"

namespace eng {
class ComponentRegistry;
class EffectsSource;
class Text;
class Image;
class Button;
}  // namespace eng

namespace Quorlin::Ovalon {

class OVL_GamePlay : public eng::Component, public GamePlayResults {
 public:
  // Engine log lines written directly (not through the module log).
  static constexpr const char* kNoPlayersError = "No Players have been assigned in the inspector !";
  static constexpr const char* kReloadingLine = "Reloading";

  // ---- settings (authored) -------------------------------------------------
  bool DeactivateOnStart = false;
  std::vector<PlayerAttributes> Players;  // indexed like GameManager.CurrentPlayer
  bool RandomSpawn = false;
  std::vector<eng::Ref<eng::SceneObject>> SpawnPoints;
  bool EnableStartCounter = false;
  bool EnableScoring = false;
  bool EnableSceneReload = false;
  bool EnableSublevelSystem = false;
  std::int32_t TotalSubLevels = 3;
  bool EnableRewardSystem = false;
  RewardData GameReward;
  bool EnableReviveSystem = false;
  std::int32_t ReviveCountdown = 0;           // seconds the revive offer lasts
  std::int32_t RateCounter = 0;               // ended levels between review prompts after the first
  std::int32_t FirstRateDisplayInterval = 2;  // the ended level that asks the first time
  float GameWinDelay = 0.0f;                  // scaled seconds before the win panel
  float GameLooseDelay = 0.0f;                // scaled seconds before the loss panel
  std::int32_t LevelLooseCounter = 3;         // the level-failed ad on every n-th loss

  // ---- screen elements (authored) ------------------------------------------
  eng::Ref<eng::SceneObject> ScorePanel;
  eng::Ref<eng::Text> ScoreText;
  eng::Ref<eng::SceneObject> SubLevelPanel;
  eng::Ref<eng::Text> SubCurrentLevel;
  eng::Ref<eng::Text> SubNextLevel;
  eng::Ref<eng::Image> SubLevelProgress;
  eng::Ref<eng::SceneObject> StartCounterObject;
  eng::Ref<eng::Text> StartCounterText;
  eng::Ref<eng::SceneObject> PauseDialogue;
  eng::Ref<eng::SceneObject> ExitDialogue;
  eng::Ref<eng::SceneObject> RewardPanel;
  eng::Ref<eng::Text> RewardText;
  eng::Ref<eng::SceneObject> GameWinDialogue;
  eng::Ref<eng::SceneObject> GameWinTitleObject;
  eng::Ref<eng::SceneObject> SubLevelWinTitleObject;
  eng::Ref<eng::SceneObject> GameWinMenuButton;
  eng::Ref<eng::SceneObject> GameWinNextButton;
  eng::Ref<eng::SceneObject> GameLooseDialogue;
  eng::Ref<eng::Button> ReviveButton;
  eng::Ref<eng::Image> ReviveFill;
  // The drag component of the puzzle; disabled while paused.
  eng::Ref<PlayInput> dragableScript;  // the puzzle's drag

  // ---- runtime state -------------------------------------------------------
  std::int32_t currentLevel = 0;
  std::int32_t currentSublevel = 0;
  std::int32_t currentPlayer = 0;
  eng::Ref<eng::SceneObject> currentPlayerObj;
  std::int32_t startCounter = 3;
  std::int32_t reviveCounter = 0;
  eng::RoutineId reviveRoutine_{};
  eng::RoutineId looseRoutine_{};
  bool reviveOffered_ = false;  // subscribed to this offer's reward
  eng::Ref<eng::Button> boundRevive_;
  eng::Ref<eng::EffectsSource> tickSource_;
  std::int32_t rewardAmount = 0;
  std::int32_t currentLooseCounter = 0;
  bool firstReviewAsked = false;
  bool GameEnded = false;

  // ---- operations of the screen's controls ----------------------------------
  void PauseGame();
  void ResumeGame();
  void ReloadGame();  // retry
  void LoadMainMenu();

  // ---- operations called by other parts --------------------------------------
  void UpdateScore() override;
  void UpdateSubLevelUI();
  void GameWin() override;
  void GameLoose() override;
  void OverrideRewardsValue(std::int32_t rewardVal);

  // Pays the reward of the ended level into the save (win: by the multiplier
  // condition; loss: the base amount) and shows it.
  void CalculateRewards(bool levelWon);

  // Resumable steps (each names its clock).
  eng::Routine StartCounterRoutine();   // real time
  eng::Routine GameWinRoutine();        // scaled time
  eng::Routine GameLooseRoutine();      // scaled time
  eng::Routine ReviveCounterRoutine();  // scaled time

  // The revive button: stops the offer's countdown and shows a rewarded video. Its
  // reward takes the loss back (panel closed or never opened, one heart back, play
  // on, the level can end again); a video closed unwatched leaves the loss as it was.
  // The reward counts for this one offer only: it ends with the reward, the close
  // or leaving the level.
  void ReviveGame();

 protected:
  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;

 private:
  void OnReviveRewarded();
  void OnReviveVideoClosed();
  void EndReviveOffer();  // drops the reward subscription

  void PrepareLevel();   // subscribed to GameManager.OnGameInitialized
  void CountdownTick();  // the countdown's tick sound, once per shown value
  void SetupCharacter();
  void AskForReview();
  void ButtonSound();
  void SetPlayControls(bool on);
};

}  // namespace Quorlin::Ovalon
