// Brisola: creation, the interstitial timer, the consent step, and the refusing
// request surface that stands until the mediation start-up and the SDK stand-in are built.
#include "game/ads/mediation/brisola.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/prefs.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/shared/shared_utils.hpp"

namespace Quorlin::Brisola {

using Shared::SharedUtils;

void Brisola::onCreated() {
  if (Brisola* living = instance_.get(); living && living != this && !living->isDestroyed()) {
    engine().destroy(&object());
    return;
  }
  instance_ = eng::Ref<Brisola>(this);
  adTimer = BSLSettings::GetAdTimer();
  if (BSLSettings::IsAdTimerEnabled()) {
    canShowAd = false;
    // Routines only run on active objects: an inactive controller starts its
    // timer when it is first enabled instead of refusing interstitials for good.
    if (object().activeInHierarchy())
      startRoutine(AdTimerRoutine());
    else
      timerPending_ = true;
  } else {
    canShowAd = true;
  }
  engine().keepAcrossLoads(&object());
}

void Brisola::onEnabled() {
  if (!timerPending_) return;
  timerPending_ = false;
  startRoutine(AdTimerRoutine());
}

void Brisola::onDestroyed() {
  if (instance_.get() == this) instance_.reset();
}

eng::Routine Brisola::AdTimerRoutine() {
  // Real time: the pause time scale must not stretch the gap between interstitials.
  co_await eng::WaitReal{adTimer};
  canShowAd = true;
}

void Brisola::ResetAdTimer() {
  if (BSLSettings::IsAdTimerEnabled()) {
    canShowAd = false;
    startRoutine(AdTimerRoutine());
  } else {
    canShowAd = true;
  }
}

bool Brisola::CanShowAd() {
  Brisola* b = Instance();
  return b && b->canShowAd;
}

void Brisola::Initialize() {
  if (object().getComponent<BSL_PrivacyConsent>()) return;
  // NOT BUILT YET: the ad-identifier fetch, the SDK start and the analytics and
  // cross-promotion services that follow the consent step. Until then the
  // controller stays uninitialised.
  eng::log::warning(
      "Brisola.Initialize: consent is settled first, but the mediation start-up is not built yet; the "
      "controller stays uninitialised and ad requests are refused");
  auto* privacy = object().addComponent<BSL_PrivacyConsent>();
  _Privacy = eng::Ref<BSL_PrivacyConsent>(privacy);
  privacy->InitializePrivacy();
}

// Stands for the fetch and the SDK start (not built yet): what the consent step
// calls when its dialogue goes away while the controller is not initialised.
void Brisola::StartMediation() { SharedUtils::ShowMessage_BSL("Initializing Mediation!"); }

void Brisola::SetGDPRConsent() {
  ConsentGiven =
      eng::Prefs::shared().getInt(BSL_PrivacyConsent::kConsentKey, 0) == BSL_PrivacyConsent::kConsentGiven;
}

void Brisola::ShowConsentDialogue() {
  if (auto* privacy = _Privacy.get()) privacy->ShowConsent();
}

void Brisola::HideConsentDialogue() {
  if (auto* privacy = _Privacy.get()) privacy->HideConsent();
}

bool Brisola::ShowInterstitial() {
  if (!canShowAd) {
    SharedUtils::ShowMessage_BSL("Cannot show interstitial before 30 seconds !");
    return false;
  }
  return false;  // no SDK yet: no interstitial is ever loaded
}

bool Brisola::ShowCrosspromoInterstitial() {
  if (!canShowAd) {
    SharedUtils::ShowMessage_BSL("Cannot show crosspromo interstitial before 30 seconds !");
    return false;
  }
  return false;  // no cross-promotion service yet: nothing is ready
}

bool Brisola::ShowCrosspromoInterstitialVideo() {
  if (!canShowAd) {
    SharedUtils::ShowMessage_BSL("Cannot show crosspromo interstitial before 30 seconds !");
    return false;
  }
  return false;
}

// Without the SDK and the cross-promotion service there is nothing to show or hide.
void Brisola::ShowBanner() {}
void Brisola::HideBanner() {}
bool Brisola::IsRewardedVideoAvailable() { return false; }
void Brisola::ShowCrosspromoIcon() {}
void Brisola::HideCrosspromoIcon() {}
void Brisola::ShowCrosspromoVideo() {}
void Brisola::HideCrosspromoVideo() {}
bool Brisola::ShowCrosspromoNativeAd() { return false; }
bool Brisola::ShowCrosspromoNativeVideoAd() { return false; }
void Brisola::HideCrosspromoNativeAd() {}
// ---- analytics pass-through --------------------------------------------------
// The adapters arrive with the start-up; until then there is nobody to tell.

void Brisola::SceneLoadEvent(const std::string& LevelName) {
  if (auto* ga = _GameAnalytics.get()) ga->SceneLoadEvent(LevelName);
  if (auto* ea = _EngineAnalytics.get()) ea->SceneLoadEvent(LevelName);
}

void Brisola::SceneLoadEvent(const std::string& LevelName, std::int32_t LevelIndex) {
  if (auto* ga = _GameAnalytics.get()) ga->SceneLoadEvent(LevelName, LevelIndex);
  if (auto* ea = _EngineAnalytics.get()) ea->SceneLoadEvent(LevelName, LevelIndex);
}

void Brisola::LevelStartEvent(std::int32_t LevelIndex) {
  const std::string level = std::to_string(LevelIndex);
  if (auto* ga = _GameAnalytics.get()) ga->LevelStartEvent(level);
  if (auto* ea = _EngineAnalytics.get()) ea->LevelStartEvent(level);
}

void Brisola::LevelWinEvent(std::int32_t LevelIndex) {
  const std::string level = std::to_string(LevelIndex);
  if (auto* ga = _GameAnalytics.get()) ga->LevelWinEvent(level);
  if (auto* ea = _EngineAnalytics.get()) ea->LevelWinEvent(level);
}

void Brisola::LevelFailedEvent(std::int32_t LevelIndex) {
  const std::string level = std::to_string(LevelIndex);
  if (auto* ga = _GameAnalytics.get()) ga->LevelFailedEvent(level);
  if (auto* ea = _EngineAnalytics.get()) ea->LevelFailedEvent(level);
}

void Brisola::CrossPromoAdDisplayed(Shared::AdTypes adType, const std::string& ApplicationName) {
  if (auto* ga = _GameAnalytics.get()) ga->CrossPromoAdDisplayed(adType, ApplicationName);
  if (auto* ea = _EngineAnalytics.get()) ea->CrossPromoAdDisplayed(adType, ApplicationName);
}

void Brisola::CrossPromoAdClicked(Shared::AdTypes adType, const std::string& ApplicationName) {
  if (auto* ga = _GameAnalytics.get()) ga->CrossPromoAdClicked(adType, ApplicationName);
  if (auto* ea = _EngineAnalytics.get()) ea->CrossPromoAdClicked(adType, ApplicationName);
}

}  // namespace Quorlin::Brisola
