// VoskAdsNative: a panel inside a screen (the loading screen's) with the promoted
// game's icon, picture, name, promo text, rating and install button, optionally
// placed at a given point.
#pragma once

#include <string>

#include "engine/ui/ui_layout.hpp"
#include "game/ads/crosspromo/vosk_ad_data.hpp"
#include "game/ads/crosspromo/vosk_ads_view.hpp"

namespace Quorlin::VoskAds {

// Places a view's rectangle with its centre at (x, y): canvas units of the
// reference screen from its top-left corner, whatever the template's anchors.
void PlaceViewAt(eng::UiLayout& rect, float x, float y);

class VoskAdsNative : public VoskAdsView {
 public:
  VoskAdsNative() : VoskAdsView(Shared::AdTypes::NATIVE) {}

  VoskAdData Components;
  eng::Ref<eng::UiLayout> NativeObject;

  void CreateAd(VoskAds* service, const std::string& name, const std::string& promo, const std::string& url);
  void CreateAdWithPosition(VoskAds* service, float PosX, float PosY, const std::string& name,
                            const std::string& promo, const std::string& url);

 private:
  void BuildAd(const std::string& name, const std::string& promo, const std::string& url);
};

}  // namespace Quorlin::VoskAds
