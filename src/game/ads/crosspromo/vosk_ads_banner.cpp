// The banner view's fill and its close button.
#include "game/ads/crosspromo/vosk_ads_banner.hpp"

#include "engine/core/engine.hpp"

namespace Quorlin::VoskAds {

// Fills the strip with one campaign and destroys its own object on close; the close button is
// bound here, once, because CreateAd can run again on the same banner.
void VoskAdsBanner::onCreated() { BindOnce(Components.CloseBtn, &VoskAdsBanner::CloseInterstitial); }

void VoskAdsBanner::CreateAd(const std::shared_ptr<eng::Texture>& adIcon, const std::string& name,
                             const std::string& promo, const std::string& url) {
  appURL = url;
  appName = name;
  // A template without an icon image still gets its texts and buttons.
  if (eng::RawImage* icon = Components.Icon.get()) icon->texture = adIcon;
  SetText(Components.Name, name);
  SetText(Components.PromoText, promo);
  BindDownload(Components.DownloadBtn);
  SetAppRating(Components.RateStarsFill, Components.RateStarsValue);
  ReportDisplayed();
}

void VoskAdsBanner::CloseInterstitial() { engine().destroy(&object()); }

}  // namespace Quorlin::VoskAds
