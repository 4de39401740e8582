// VoskAds: the cross-promotion (house-ad) service. For now only its surface: it is
// added and initialised by the mediation controller, every readiness check answers
// not ready and every operation does nothing until the campaign sync, creative
// cache and views are built on it.
#pragma once

#include "engine/core/component.hpp"
#include "game/ads/crosspromo/ads_controller_link.hpp"
#include "game/shared/enums.hpp"

namespace Quorlin::VoskAds {

class VoskAds : public eng::Component {
 public:
  bool isIconAdReady = false;
  bool isBannerAdReady = false;
  bool isInterstitialAdReady = false;
  bool isInterstitialVideoAdReady = false;
  bool isVideoAdReady = false;
  bool isNativeAdReady = false;
  bool isNativeVideoAdReady = false;
  bool isInitialized = false;
  // The mediation controller, handed over when it adds the service.
  AdsControllerLink* controller = nullptr;

  // Stays uninitialised: there is no campaign table yet to build.
  void Initialize() {}
  void ShowIconAd() {}
  void ShowBannerAd() {}
  bool ShowInterstitialAd() { return false; }
  bool ShowInterstitialVideoAd() { return false; }
  void ShowVideoAd() {}
  void ShowVideoWithPosition(float, float) {}
  bool ShowNativeAd() { return false; }
  bool ShowNativeAdWithPosition(float, float) { return false; }
  bool ShowNativeVideoAd() { return false; }
  void DestroyAd(Shared::AdTypes) {}
};

}  // namespace Quorlin::VoskAds
