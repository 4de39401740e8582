// What the house-ad service and its views need of the mediation controller: the
// interstitial pacing timer, the house-ad analytics and the format switches of the
// mediation settings. This room owns the interface because the controller stacks
// above it (it adds and calls the service); the controller implements it and hands
// itself to the service.
#pragma once

#include <string>

#include "game/shared/enums.hpp"

namespace Quorlin::VoskAds {

class AdsControllerLink {
 public:
  // False while the pacing timer still runs after the last interstitial.
  virtual bool CanShowAd() const = 0;
  // Restarts the pacing timer (a house interstitial closed, as for a network one).
  virtual void ResetAdTimer() = 0;
  virtual void CrossPromoAdDisplayed(Shared::AdTypes adType, const std::string& ApplicationName) = 0;
  virtual void CrossPromoAdClicked(Shared::AdTypes adType, const std::string& ApplicationName) = 0;
  // Which house-ad formats are prepared and shown.
  virtual bool EnableIconAd() const = 0;
  virtual bool EnableBannerAd() const = 0;
  virtual bool EnableInterstitialAd() const = 0;
  virtual bool EnableIntersitialVideoAd() const = 0;
  virtual bool EnableVideoAd() const = 0;
  virtual bool EnableNativeAd() const = 0;
  virtual bool EnableNativeVideoAd() const = 0;

 protected:
  ~AdsControllerLink() = default;
};

}  // namespace Quorlin::VoskAds
