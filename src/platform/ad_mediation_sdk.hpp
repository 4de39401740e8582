// Ad mediation SDK: banner, interstitial and rewarded video ads, the consent flag,
// meta-data and the application's pause flag. The game talks to the AdMediationSdk
// interface only; on desktop the stand-in shows test ads on a top canvas
// (desktop_ad_mediation_sdk.hpp), tests use the recording fake
// (recording_ad_mediation_sdk.hpp). Every event is raised on the main thread, inside
// a frame, never from within the call that caused it, and once per cause.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/event.hpp"

namespace eng {
class Engine;
}  // namespace eng

namespace platform {

enum class AdBannerSize { Large, Rectangle, Banner, Smart };
std::string_view adBannerSizeName(AdBannerSize size);  // "LARGE", "RECTANGLE", "BANNER", "SMART"

// Banner positions as the SDK takes them; any other value is drawn at the bottom.
inline constexpr std::int32_t kAdBannerTop = 1;
inline constexpr std::int32_t kAdBannerBottom = 2;

class AdMediationSdk {
 public:
  virtual ~AdMediationSdk() = default;

  virtual void init(const std::string& appKey) = 0;
  virtual void setConsent(bool consent) = 0;
  virtual void setMetaData(const std::string& key, const std::string& value) = 0;
  // A diagnostic of the integration; nothing depends on it.
  virtual void validateIntegration() = 0;

  // Raises bannerLoaded or bannerLoadFailed later.
  virtual void loadBanner(AdBannerSize size, std::int32_t position) = 0;
  virtual void displayBanner() = 0;
  virtual void hideBanner() = 0;

  // Raises interstitialReady (or interstitialLoadFailed) later.
  virtual void loadInterstitial() = 0;
  // Raises interstitialClosed when the player dismisses it.
  virtual void showInterstitial() = 0;

  // Answered at once.
  virtual bool isRewardedVideoAvailable() = 0;
  // Raises rewardedVideoRewarded when the reward is earned, then rewardedVideoClosed;
  // a video closed early raises rewardedVideoClosed alone.
  virtual void showRewardedVideo() = 0;

  virtual void onApplicationPause(bool paused) = 0;

  // ---- events ----------------------------------------------------------------
  eng::Event<> bannerLoaded;
  eng::Event<std::string> bannerLoadFailed;  // the error's text
  eng::Event<> interstitialReady;
  eng::Event<std::string> interstitialLoadFailed;
  eng::Event<> interstitialClosed;
  eng::Event<bool> rewardedVideoAvailabilityChanged;
  eng::Event<std::string> rewardedVideoRewarded;  // the placement's name
  eng::Event<> rewardedVideoClosed;

  // The SDK installed in `engine`; the desktop stand-in is installed on first use.
  static AdMediationSdk& of(eng::Engine& engine);
  // That of eng::Engine::current(); null when no engine exists.
  static AdMediationSdk* current();
  // Replaces the engine's SDK (tests install a RecordingAdMediationSdk).
  static AdMediationSdk& install(eng::Engine& engine, std::unique_ptr<AdMediationSdk> sdk);
};

}  // namespace platform
