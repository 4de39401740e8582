// Ad mediation SDK on desktop: an in-game stand-in that shows clearly marked test
// ads on a top canvas and answers loads after a short real-time delay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref.hpp"
#include "platform/ad_mediation_sdk.hpp"
#include "platform/ad_sdk_settings.hpp"

namespace eng {
class Engine;
class SceneObject;
}  // namespace eng

namespace platform {

class AdStandInHost;

// What a player sees: the banner is a strip of its size at the top or bottom,
// shown and hidden on request; the interstitial a full-screen "Test Ad" panel with
// a close button; the rewarded video a panel counting 5 s down, then the reward
// and the close (closing it early gives no reward). Loads answer after
// AdSdkSettings::LoadDelaySeconds of real time, or fail or find nothing by its
// switches. Consent, meta-data, validation and pause calls are kept and logged.
class DesktopAdMediationSdk : public AdMediationSdk {
 public:
  static constexpr int kCanvasSortOrder = 9000;  // above the game, below native dialogues
  static constexpr float kRewardedSeconds = 5.0f;

  explicit DesktopAdMediationSdk(eng::Engine& engine);
  DesktopAdMediationSdk(eng::Engine& engine, AdSdkSettings settings);
  ~DesktopAdMediationSdk() override;

  void init(const std::string& appKey) override;
  void setConsent(bool consent) override;
  void setMetaData(const std::string& key, const std::string& value) override;
  void validateIntegration() override;
  void loadBanner(AdBannerSize size, std::int32_t position) override;
  void displayBanner() override;
  void hideBanner() override;
  void loadInterstitial() override;
  void showInterstitial() override;
  bool isRewardedVideoAvailable() override;
  void showRewardedVideo() override;
  void onApplicationPause(bool paused) override;

  // ---- what was asked, for tests and the log ------------------------------------
  struct MetaData {
    std::string key;
    std::string value;
  };
  const std::string& appKey() const { return appKey_; }
  bool initialized() const { return initialized_; }
  const std::vector<bool>& consentCalls() const { return consent_; }
  const std::vector<MetaData>& metaData() const { return metaData_; }
  int validationCalls() const { return validations_; }
  const std::vector<bool>& pauseCalls() const { return pauses_; }
  bool paused() const { return !pauses_.empty() && pauses_.back(); }
  AdSdkSettings& settings() { return settings_; }

  // The objects on screen, or null.
  eng::SceneObject* banner();  // only while displayed
  eng::SceneObject* interstitial();
  eng::SceneObject* rewardedVideo();

 private:
  friend class AdStandInHost;
  AdStandInHost& host();

  eng::Engine& engine_;
  AdSdkSettings settings_;
  eng::Ref<AdStandInHost> host_;
  std::string appKey_;
  bool initialized_ = false;
  std::vector<bool> consent_;
  std::vector<MetaData> metaData_;
  int validations_ = 0;
  std::vector<bool> pauses_;
};

}  // namespace platform
