// VoskAdsBanner: a strip with the promoted game's icon, name, promo text, rating,
// an install button and a close button; it does not rotate.
#pragma once

#include <memory>
#include <string>

#include "engine/render/texture.hpp"
#include "game/ads/crosspromo/vosk_ad_data.hpp"
#include "game/ads/crosspromo/vosk_ads_view.hpp"

namespace Quorlin::VoskAds {

class VoskAdsBanner : public VoskAdsView {
 public:
  VoskAdsBanner() : VoskAdsView(Shared::AdTypes::BANNER) {}

  VoskAdData Components;

  void CreateAd(const std::shared_ptr<eng::Texture>& adIcon, const std::string& name,
                const std::string& promo, const std::string& url);
  // Removes the banner (its own object); the template binds it to the close button.
  void CloseInterstitial();

 protected:
  void onCreated() override;
};

}  // namespace Quorlin::VoskAds
