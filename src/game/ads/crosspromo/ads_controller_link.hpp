// What the house-ad service and its views need of the mediation controller: the
// interstitial pacing timer, the mediation settings' house-ad format switches and
// the analytics of house-ad impressions and clicks.
// This room owns the interface because the controller stacks above it (it adds and
// calls the service); the controller implements it and hands itself to the service.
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
  // The mediation settings' switch of one house-ad format (EnableIconAd() ...).
  virtual bool IsFormatEnabled(Shared::AdTypes adType) const = 0;
  virtual void CrossPromoAdDisplayed(Shared::AdTypes adType, const std::string& ApplicationName) = 0;
  virtual void CrossPromoAdClicked(Shared::AdTypes adType, const std::string& ApplicationName) = 0;

 protected:
  ~AdsControllerLink() = default;
};

}  // namespace Quorlin::VoskAds
