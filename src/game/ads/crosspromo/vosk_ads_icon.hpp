// VoskAdsIcon: the small rotating house-ad icon of the main menu: the promoted
// game's icon, name, rating and an install button; it asks the service for the
// next game every IconTime seconds of game time while it exists.
#pragma once

#include <string>

#include "engine/core/routine.hpp"
#include "game/ads/crosspromo/vosk_ad_data.hpp"
#include "game/ads/crosspromo/vosk_ads_view.hpp"

namespace Quorlin::VoskAds {

class VoskAdsIcon : public VoskAdsView {
 public:
  VoskAdsIcon() : VoskAdsView(Shared::AdTypes::ICON) {}

  IconData Components;
  float IconTime = 12.0f;  // seconds of scaled time between two games

  void CreateAd(VoskAds* service, const std::string& name, const std::string& url);

 private:
  eng::Routine IconTimer();
};

}  // namespace Quorlin::VoskAds
