// Brisola: the single persistent mediation controller. Built so far: creation (one
// instance, the interstitial timer from BSLSettings on the real clock, survival of
// scene loads), the consent step Initialize() starts (BSL_PrivacyConsent) and the
// analytics pass-through to the adapters it holds. The fetch and SDK start behind
// StartMediation() (which adds the adapters) and the ad SDK stand-in are not built
// yet, so IsInitialized stays false, every ad request is refused and no event
// reaches an adapter in the game.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "game/ads/mediation/bsl_engine_analytics.hpp"
#include "game/ads/mediation/bsl_game_analytics.hpp"
#include "game/ads/mediation/bsl_privacy_consent.hpp"
#include "game/shared/enums.hpp"

namespace Quorlin::Brisola {

class Brisola : public eng::Component {
 public:
  // The living controller, or nullptr.
  static Brisola* Instance() { return instance_.get(); }

  static inline eng::Event<> OnMediationInitialized;
  static inline eng::Event<> OnBannerAdLoaded;
  static inline eng::Event<> OnRewardedVideoCompleted;

  bool IsInitialized = false;
  bool ConsentGiven = false;
  bool isBannerLoaded = false;
  bool isInterstitialLoaded = false;
  std::string MED_KEY;
  float adTimer = 0.0f;  // seconds
  bool canShowAd = false;
  // The consent controller on this object, once Initialize() has added it.
  eng::Ref<BSL_PrivacyConsent> _Privacy;
  // The analytics adapters on this object, once the start-up has added them.
  eng::Ref<BSL_GameAnalytics> _GameAnalytics;
  eng::Ref<BSL_EngineAnalytics> _EngineAnalytics;

  // ---- start-up and timer ----------------------------------------------------
  // Adds the consent controller and starts it (once); it calls StartMediation()
  // when its dialogue goes away.
  virtual void Initialize();
  // The ad-identifier fetch and SDK start: NOT BUILT YET (see brisola.cpp).
  void StartMediation();
  // ConsentGiven follows the preference "ConsentGiven" (true only for 1).
  void SetGDPRConsent();
  // The consent controller's dialogue, when the controller exists.
  void ShowConsentDialogue();
  void HideConsentDialogue();
  // Restarts the interstitial timer (or keeps interstitials allowed when it is off).
  void ResetAdTimer();
  static bool CanShowAd();

  // ---- requests the placement facade makes -----------------------------------
  // Until the SDK and the cross-promotion service exist these refuse: nothing is
  // loaded, so nothing can be shown. Virtual so tests can record the facade's calls.
  virtual bool ShowInterstitial();
  virtual void ShowBanner();
  virtual void HideBanner();
  virtual bool IsRewardedVideoAvailable();
  virtual bool ShowCrosspromoInterstitial();
  virtual bool ShowCrosspromoInterstitialVideo();
  virtual void ShowCrosspromoIcon();
  virtual void HideCrosspromoIcon();
  virtual void ShowCrosspromoVideo();
  virtual void HideCrosspromoVideo();
  virtual bool ShowCrosspromoNativeAd();
  virtual bool ShowCrosspromoNativeVideoAd();
  virtual void HideCrosspromoNativeAd();

  // ---- analytics: to each adapter that exists --------------------------------
  void SceneLoadEvent(const std::string& LevelName);
  virtual void SceneLoadEvent(const std::string& LevelName, std::int32_t LevelIndex);
  virtual void LevelStartEvent(std::int32_t LevelIndex);
  virtual void LevelWinEvent(std::int32_t LevelIndex);
  virtual void LevelFailedEvent(std::int32_t LevelIndex);
  // What the house-ad views report: a format of a promoted game shown or clicked.
  void CrossPromoAdDisplayed(Shared::AdTypes adType, const std::string& ApplicationName);
  void CrossPromoAdClicked(Shared::AdTypes adType, const std::string& ApplicationName);

 protected:
  void onCreated() override;
  void onEnabled() override;
  void onDestroyed() override;

 private:
  eng::Routine AdTimerRoutine();

  static inline eng::Ref<Brisola> instance_;
  bool timerPending_ = false;  // created inactive: the timer starts on the first enable
};

}  // namespace Quorlin::Brisola
