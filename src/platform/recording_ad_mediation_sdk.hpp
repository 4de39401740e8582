// Ad mediation SDK for tests: a recording fake that keeps every call as a line of
// text and raises events only when the test says so.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ad_mediation_sdk.hpp"

namespace platform {

// Every call is one line, in order: "init KEY", "setConsent true",
// "setMetaData do_not_sell=false", "validateIntegration", "loadBanner SMART 2",
// "displayBanner", "hideBanner", "loadInterstitial", "showInterstitial",
// "isRewardedVideoAvailable", "showRewardedVideo", "onApplicationPause true".
// The test is the SDK's frame: it raises the events itself (`bannerLoaded.raise()`)
// or through the helpers below.
class RecordingAdMediationSdk : public AdMediationSdk {
 public:
  std::vector<std::string> calls;
  bool rewardedAvailable = false;  // what isRewardedVideoAvailable answers

  void init(const std::string& appKey) override { calls.push_back("init " + appKey); }
  void setConsent(bool consent) override;
  void setMetaData(const std::string& key, const std::string& value) override;
  void validateIntegration() override { calls.push_back("validateIntegration"); }
  void loadBanner(AdBannerSize size, std::int32_t position) override;
  void displayBanner() override { calls.push_back("displayBanner"); }
  void hideBanner() override { calls.push_back("hideBanner"); }
  void loadInterstitial() override { calls.push_back("loadInterstitial"); }
  void showInterstitial() override { calls.push_back("showInterstitial"); }
  bool isRewardedVideoAvailable() override;
  void showRewardedVideo() override { calls.push_back("showRewardedVideo"); }
  void onApplicationPause(bool paused) override;

  // How many calls begin with `prefix`.
  int count(std::string_view prefix) const;
  // The calls beginning with `prefix`, in order.
  std::vector<std::string> matching(std::string_view prefix) const;
  // The reward of a watched video, then its close, as a real SDK sends them.
  void finishRewardedVideo(const std::string& placement = "DefaultRewardedVideo");
};

}  // namespace platform
