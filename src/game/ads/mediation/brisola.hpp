// Brisola: the single persistent mediation controller. It runs the start-up chain
// (consent, the ad identifiers from the backend, the ad SDK, the analytics adapters,
// the house-ad service), keeps the banner and interstitial load state, paces
// interstitials with a real-time timer, and passes house-ad and analytics calls on.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "game/ads/crosspromo/ads_controller_link.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"
#include "game/ads/mediation/bsl_engine_analytics.hpp"
#include "game/ads/mediation/bsl_game_analytics.hpp"
#include "game/ads/mediation/bsl_privacy_consent.hpp"
#include "game/shared/enums.hpp"

namespace platform {
class AdMediationSdk;
}  // namespace platform

namespace Quorlin::Brisola {

class Brisola : public eng::Component {
 public:
  // The living controller, or nullptr.
  static Brisola* Instance() { return instance_.get(); }

  static inline eng::Event<> OnMediationInitialized;
  static inline eng::Event<> OnBannerAdLoaded;
  static inline eng::Event<> OnRewardedVideoCompleted;
  // A rewarded video went away, watched or not (after OnRewardedVideoCompleted when
  // watched): an offer waiting for its reward ends here.
  static inline eng::Event<> OnRewardedVideoClosed;

  // The longest part of a refused reply that goes into the log.
  static constexpr std::size_t kLoggedReplyCap = 300;

  bool IsInitialized = false;
  bool ConsentGiven = false;
  bool isBannerLoaded = false;
  bool isInterstitialLoaded = false;
  std::string MED_KEY;
  float adTimer = 0.0f;  // seconds
  bool canShowAd = false;
  eng::Ref<BSL_PrivacyConsent> _Privacy;
  eng::Ref<VoskAds::VoskAds> _VoskAds;
  eng::Ref<BSL_GameAnalytics> _GameAnalytics;
  eng::Ref<BSL_EngineAnalytics> _EngineAnalytics;

  // ---- start-up and timer ----------------------------------------------------
  // Adds the consent controller and starts it (once).
  virtual void Initialize();
  // Fetches the ad identifiers, then starts the SDK; one fetch at a time.
  void StartMediation();
  bool IsFetching() const { return fetching_; }
  void SetGDPRConsent();
  void ShowConsentDialogue();
  void HideConsentDialogue();
  // Restarts the interstitial timer (or keeps interstitials allowed when it is off).
  void ResetAdTimer();
  static bool CanShowAd();
  // The application paused or resumed: told to the SDK once it runs.
  void OnApplicationPause(bool paused);

  // ---- network ads (virtual so tests can record the facade's calls) -----------
  void RequestBanner();
  bool IsBannerAvailable();
  virtual void ShowBanner();
  virtual void HideBanner();
  void RequestInterstitial();
  bool IsInterstitialAvailable();
  virtual bool ShowInterstitial();
  virtual bool IsRewardedVideoAvailable();
  virtual void ShowRewardedVideo();

  // ---- house ads: to the cross-promotion service -------------------------------
  bool IsCrossPromoInitialized();
  virtual void ShowCrosspromoIcon();
  virtual void HideCrosspromoIcon();
  void ShowCrosspromoBanner();
  void HideCrosspromoBanner();
  // True when a house interstitial (video) is on screen after the call: a show
  // that put nothing up lets the facade fall back to a network interstitial.
  virtual bool ShowCrosspromoInterstitial();
  virtual bool ShowCrosspromoInterstitialVideo();
  virtual void ShowCrosspromoVideo();
  void ShowCrosspromoVideoWithPosition(float PosX, float PosY);
  virtual void HideCrosspromoVideo();
  virtual bool ShowCrosspromoNativeAd();
  bool ShowCrosspromoNativeAdWithPosition(float PosX, float PosY);
  virtual bool ShowCrosspromoNativeVideoAd();
  bool ShowCrosspromoNativeVideoAdWithPosition(float PosX, float PosY);
  virtual void HideCrosspromoNativeAd();
  void HideCrosspromoNativeVideoAd();
  void DestroyCrossPromo(Shared::AdTypes adtype);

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
  // What the house-ad service may ask of the controller; a separate object because
  // the controller's own CanShowAd() is static.
  class Link : public VoskAds::AdsControllerLink {
   public:
    explicit Link(Brisola& owner) : owner_(owner) {}
    bool CanShowAd() const override { return owner_.canShowAd; }
    void ResetAdTimer() override { owner_.ResetAdTimer(); }
    void CrossPromoAdDisplayed(Shared::AdTypes adType, const std::string& ApplicationName) override {
      owner_.CrossPromoAdDisplayed(adType, ApplicationName);
    }
    void CrossPromoAdClicked(Shared::AdTypes adType, const std::string& ApplicationName) override {
      owner_.CrossPromoAdClicked(adType, ApplicationName);
    }
    bool EnableIconAd() const override;
    bool EnableBannerAd() const override;
    bool EnableInterstitialAd() const override;
    bool EnableIntersitialVideoAd() const override;
    bool EnableVideoAd() const override;
    bool EnableNativeAd() const override;
    bool EnableNativeVideoAd() const override;

   private:
    Brisola& owner_;
  };

  eng::Routine AdTimerRoutine();
  eng::Routine FetchMediationData();
  void InitializeMediation();
  void SubscribeSdkHandlers(platform::AdMediationSdk& sdk);
  platform::AdMediationSdk& sdk();
  VoskAds::VoskAds* service();

  // SDK events.
  void BannerLoaded();
  void BannerLoadFailed(const std::string& error);
  void InterstitialReady();
  void InterstitialClosed();
  void RewardedVideoAvailabilityChanged(bool available);
  void RewardedVideoRewarded(const std::string& placement);
  void RewardedVideoClosed();

  static inline eng::Ref<Brisola> instance_;
  Link link_{*this};
  bool timerPending_ = false;  // created inactive: the timer starts on the first enable
  bool fetching_ = false;
  platform::AdMediationSdk* subscribedSdk_ = nullptr;
  eng::Event<bool>::Id pauseSubscription_ = 0;
};

}  // namespace Quorlin::Brisola
