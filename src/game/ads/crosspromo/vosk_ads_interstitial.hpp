// VoskAdsInterstitial: the full-screen still house ad. Its close button unlocks 5 s
// of real time after the fill (the ring fills in fifths), also while the game is
// paused; closing restarts the interstitial pacing and removes the view.
#pragma once

#include <string>

#include "engine/core/routine.hpp"
#include "game/ads/crosspromo/vosk_ad_data.hpp"
#include "game/ads/crosspromo/vosk_ads_view.hpp"

namespace Quorlin::VoskAds {

class VoskAdsInterstitial : public VoskAdsView {
 public:
  VoskAdsInterstitial() : VoskAdsView(Shared::AdTypes::INTERSTITIAL) {}

  static constexpr float kCloseLock = 5.0f;  // seconds of real time

  VoskAdData Components;
  float Timer = 0.0f;  // seconds of the close countdown so far
  bool adStarted = false;

  void CreateAd(const std::string& name, const std::string& promo, const std::string& url, VoskAds* service);
  void CloseInterstitial();

 private:
  eng::Routine CloseCountdown();
};

}  // namespace Quorlin::VoskAds
