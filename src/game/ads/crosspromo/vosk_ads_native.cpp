// The native panel's fill and placement.
#include "game/ads/crosspromo/vosk_ads_native.hpp"

#include "game/ads/crosspromo/vosk_ads.hpp"

namespace Quorlin::VoskAds {

// Fills a still ad panel and, on request, places it at a point. Both public fills store the
// service before BuildAd, which reads it back through _voskAds for the icon and picture.
// PlaceViewAt collapses the anchors to one point and centres the pivot, so a panel 100 wide placed
// at x 200 spans 150 to 250.
void PlaceViewAt(eng::UiLayout& rect, float x, float y) {
  rect.anchorMin = rect.anchorMax = {0.0f, 0.0f};
  rect.pivot = {0.5f, 0.5f};
  rect.position = {x, y};
}

void VoskAdsNative::CreateAd(VoskAds* service, const std::string& name, const std::string& promo,
                             const std::string& url) {
  StoreService(service);
  BuildAd(name, promo, url);
}

void VoskAdsNative::CreateAdWithPosition(VoskAds* service, float PosX, float PosY, const std::string& name,
                                         const std::string& promo, const std::string& url) {
  StoreService(service);
  BuildAd(name, promo, url);
  // Looked up on the view's own object only when not already set; without a layout the panel is
  // filled but stays where it is.
  if (!NativeObject) NativeObject = eng::Ref<eng::UiLayout>(object().getComponent<eng::UiLayout>());
  if (eng::UiLayout* rect = NativeObject.get()) PlaceViewAt(*rect, PosX, PosY);
}

void VoskAdsNative::BuildAd(const std::string& name, const std::string& promo, const std::string& url) {
  appURL = url;
  appName = name;
  // With no service, the icon and picture keep the textures they had.
  if (VoskAds* service = _voskAds.get()) {
    if (eng::RawImage* icon = Components.Icon.get()) icon->texture = service->nativeIcon;
    if (eng::RawImage* picture = Components.AdImage.get()) picture->texture = service->nativeAdImage;
  }
  SetText(Components.Name, name);
  SetText(Components.PromoText, promo);
  SetAppRating(Components.RateStarsFill, Components.RateStarsValue);
  BindDownload(Components.DownloadBtn);
  ReportDisplayed();
}

}  // namespace Quorlin::VoskAds
