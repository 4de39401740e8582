// OVL_GamePlay, second half: the end of a level. Win (sub-levels, review prompt,
// level advance, reward, level-complete placement), loss (reward, revive offer,
// level-failed placement on every n-th loss) and the reward computation.
#include <string>

#include "engine/core/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/mediation/ads_manager.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/kit/flow/ovl_game_play.hpp"
#include "game/kit/progress/ovl_player_selection.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "game/kit/progress/save_data.hpp"
#include "platform/native_services.hpp"

namespace Quorlin::Ovalon {

using Generic::RewardMultipliers;
using Shared::PlacementNames;

namespace {

// Ends a level by win or loss and settles what follows. GameWin and GameLoose share the GameEnded
// flag: whichever runs first sets it and the other then returns at once, until a rewarded revive
// clears it. Both do their counting and event calls immediately, then leave the panel, reward and
// ad to a routine that waits a scaled delay. A revive offer counts down beside the loss routine,
// and its reward stops that routine. Both routines pay through CalculateRewards, which adds to the
// coins in the shared save record.
void show(const eng::Ref<eng::SceneObject>& o, bool on) {
  if (auto* p = o.get()) p->setActive(on);
}

// "Ask when P mod m = m − 1"; a modulus of 0 never asks. In 64 bits: the saved
// interval is any number a file holds, and m − 1 must not overflow.
bool onInterval(std::int32_t playCount, std::int32_t modulus) {
  // With a modulus of 3 the counts 2, 5 and 8 ask; with 1 every count from 0 up does. A negative
  // modulus never matches, because a remainder is always smaller in size than m - 1.
  const std::int64_t m = modulus;
  return m != 0 && playCount % m == m - 1;
}

}  // namespace

// ---- win -------------------------------------------------------------------------

void OVL_GamePlay::GameWin() {
  // Set before any other work, so a second win or a late loss cannot count the level twice.
  if (GameEnded) return;
  GameEnded = true;

  SaveData* save = SaveData::Instance.get();
  if (EnableSublevelSystem) {
    // With TotalSubLevels 3, the wins that bring the count to 1 and 2 are sub-level wins; the one
    // that reaches 3 completes the level in GameWinRoutine.
    const std::int32_t n = saturatingAdd(currentSublevel, 1);
    if (n > TotalSubLevels) return;  // a saved count already at the end: ended, nothing shown
    currentSublevel = n;
    if (save) save->SubLevel = n;
    UpdateSubLevelUI();
  }

  GameManager& gm = GameManager::Instance();
  if (!gm.dontShowRateUsInSession) {
    const std::int32_t p = gm.PlayCount;
    // An interval in the save takes precedence over the authored ones; 0 or no save record falls
    // through to them.
    const std::int32_t savedInterval = save ? save->RateCounter : 0;
    if (savedInterval != 0) {
      if (onInterval(p, savedInterval)) AskForReview();
    } else if (firstReviewAsked) {
      // After the first prompt RateCounter sets the rhythm. PlayCount also advances on losses, but
      // only a win gets here to ask.
      if (onInterval(p, RateCounter)) AskForReview();
    } else if (p == FirstRateDisplayInterval - 1) {
      AskForReview();
      firstReviewAsked = true;
      // The increment below turns -1 into 0, so counting starts afresh after the first prompt.
      // With RateCounter 3 the next match is at PlayCount 2.
      gm.PlayCount = -1;
    }
    gm.PlayCount += 1;
  }

  AdsManager::LevelCompletedEvent(currentLevel);
  startRoutine(GameWinRoutine());
}

void OVL_GamePlay::AskForReview() {
  if (auto* native = platform::NativeServices::current()) native->requestStoreReview();
}

eng::Routine OVL_GamePlay::GameWinRoutine() {
  co_await eng::WaitScaled{GameWinDelay};
  show(GameWinDialogue, true);
  SaveData* save = SaveData::Instance.get();
  // GameWin has already raised currentSublevel, so equality means that the last sub-level was just
  // won. Otherwise save->Level stays and only the sub-level title appears.
  if (EnableSublevelSystem && currentSublevel != TotalSubLevels) {
    show(SubLevelWinTitleObject, true);
  } else {
    if (save) {
      if (EnableSublevelSystem) save->SubLevel = 0;
      save->Level = saturatingAdd(save->Level, 1);
      // Receives the level after the advance, and must run before SaveProgress below for its
      // changes to the record to be stored with it.
      OVL_PlayerSelection::RecordLevelUnlocks(engine(), *save, save->Level);
    }
    show(GameWinTitleObject, true);
  }
  if (EnableRewardSystem) CalculateRewards(true);
  // Needed even though CalculateRewards saves too: with the reward system off, nothing else in
  // this routine stores the new level.
  OVL_SaveSystem::SaveProgress();
  AdsManager::ShowAds(PlacementNames::LevelComplete);
}

// ---- loss ------------------------------------------------------------------------

void OVL_GamePlay::GameLoose() {
  if (GameEnded) return;
  GameEnded = true;

  // The id is kept so that OnReviveRewarded can cancel a panel still waiting for its delay.
  looseRoutine_ = startRoutine(GameLooseRoutine());
  if (EnableReviveSystem && AdsManager::IsRewardVideoAvailable()) {
    if (auto* b = ReviveButton.get()) {
      b->object().setActive(true);
      // The button may be offered again after a revive; remembering it avoids subscribing
      // ReviveGame on each loss.
      if (boundRevive_.get() != b) {
        b->onClick.addUnique(this, &OVL_GamePlay::ReviveGame);
        boundRevive_ = eng::Ref<eng::Button>(b);
      }
    }
    reviveRoutine_ = startRoutine(ReviveCounterRoutine());
  } else if (auto* b = ReviveButton.get()) {
    b->object().setActive(false);
  }
  GameManager::Instance().PlayCount += 1;
  AdsManager::LevelFailedEvent(currentLevel);
}

eng::Routine OVL_GamePlay::GameLooseRoutine() {
  co_await eng::WaitScaled{GameLooseDelay};
  show(GameLooseDialogue, true);
  if (auto* sfx = OVL_SFXController::Instance()) sfx->PlaySingleSFX(Generic::SoundType::LevelFailed);
  if (EnableRewardSystem) CalculateRewards(false);
  // With a counter of 0 there is no n-th loss: only the first one offers the ad.
  const bool offer =
      LevelLooseCounter == 0 ? currentLooseCounter == 0 : currentLooseCounter % LevelLooseCounter == 0;
  // The counter is tested before it is raised: with LevelLooseCounter 3 the ad comes at counts 0,
  // 3 and 6. A loss revived during the delay never gets this far and is not counted.
  if (offer) AdsManager::ShowAds(PlacementNames::LevelFailed);
  currentLooseCounter += 1;
}

eng::Routine OVL_GamePlay::ReviveCounterRoutine() {
  const std::int32_t total = ReviveCountdown;
  // A countdown of 0 s has no share to show: the ring reads empty, not NaN.
  auto fill = [this, total](std::int32_t left) {
    if (auto* img = ReviveFill.get())
      img->fillAmount =
          total > 0 ? std::max(0.0f, static_cast<float>(left) / static_cast<float>(total)) : 0.0f;
  };
  // With a countdown of 3 the ring reads 1, 0.67, 0.33 and 0 at one-second steps. The empty ring
  // stays for one more second, and the button goes when the counter reaches -1.
  reviveCounter = total;
  fill(reviveCounter);
  co_await eng::WaitScaled{1.0};
  while (true) {
    reviveCounter -= 1;
    fill(reviveCounter);
    if (reviveCounter <= -1) {
      if (auto* b = ReviveButton.get()) b->object().setActive(false);
      co_return;
    }
    co_await eng::WaitScaled{1.0};
  }
}

// ---- revive -------------------------------------------------------------------------

void OVL_GamePlay::ReviveGame() {
  // Refuses a press when no loss stands or when a video is already pending for this offer.
  if (!GameEnded || reviveOffered_) return;
  stopRoutine(reviveRoutine_);
  if (auto* b = ReviveButton.get()) b->object().setActive(false);
  reviveOffered_ = true;
  // Subscribed before the video is requested, so that no event raised during the request is
  // missed.
  Brisola::Brisola::OnRewardedVideoCompleted.addUnique(this, &OVL_GamePlay::OnReviveRewarded);
  Brisola::Brisola::OnRewardedVideoClosed.addUnique(this, &OVL_GamePlay::OnReviveVideoClosed);
  if (Brisola::Brisola* mediation = Brisola::Brisola::Instance())
    mediation->ShowRewardedVideo();
  else
    EndReviveOffer();
}

void OVL_GamePlay::OnReviveRewarded() {
  // Unsubscribes first, so a close event that follows the reward no longer reaches this offer.
  EndReviveOffer();
  stopRoutine(looseRoutine_);  // the loss panel, if its delay has not run out yet
  show(GameLooseDialogue, false);
  // Without this, the next GameWin or GameLoose would return at its first line and the resumed
  // level could not end.
  GameEnded = false;
  SetPlayControls(true);
  if (LevelInPlay* level = LevelInPlay::Find()) level->Revive();
}

void OVL_GamePlay::OnReviveVideoClosed() { EndReviveOffer(); }

void OVL_GamePlay::EndReviveOffer() {
  // Makes repeated calls harmless: the subscriptions are dropped once per offer.
  if (!reviveOffered_) return;
  reviveOffered_ = false;
  Brisola::Brisola::OnRewardedVideoCompleted.remove(this, &OVL_GamePlay::OnReviveRewarded);
  Brisola::Brisola::OnRewardedVideoClosed.remove(this, &OVL_GamePlay::OnReviveVideoClosed);
}

// ---- rewards -----------------------------------------------------------------------

void OVL_GamePlay::CalculateRewards(bool levelWon) {
  // Widened so that the products are formed in 64 bits before being narrowed. With a base of 50, a
  // win on level 4 under the Level condition pays 200, and a loss pays 50.
  const std::int64_t base = GameReward.BaseAmount;
  if (!levelWon)
    rewardAmount = GameReward.BaseAmount;
  else if (GameReward.MultiplierCondition == RewardMultipliers::Level)
    rewardAmount = saturated(static_cast<std::int64_t>(currentLevel) * base);
  else if (GameReward.MultiplierCondition == RewardMultipliers::Score)
    rewardAmount = saturated(static_cast<std::int64_t>(GameManager::Instance().Score) * base);
  // any other condition keeps the previous amount

  if (SaveData* save = SaveData::Instance.get()) {
    // Coins are stored at once, before the calling routine goes on to its ad.
    save->Coins = saturated(static_cast<std::int64_t>(save->Coins) + rewardAmount);
    OVL_SaveSystem::SaveProgress();
  } else {
    eng::log::error("OVL_GamePlay: no save record to pay the reward into (InitializeGame first)");
  }
  if (auto* t = RewardText.get()) t->text = std::to_string(rewardAmount);
}

void OVL_GamePlay::OverrideRewardsValue(std::int32_t rewardVal) {
  // Changes the displayed number only; rewardAmount and the coins already paid stay as they are.
  if (auto* t = RewardText.get()) t->text = std::to_string(rewardVal);
}

}  // namespace Quorlin::Ovalon
