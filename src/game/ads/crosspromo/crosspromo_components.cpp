// Registers the house-ad views and their element records for the view templates.
#include "game/ads/crosspromo/crosspromo_components.hpp"

#include "engine/io/component_registry.hpp"
#include "game/ads/crosspromo/vosk_ad_data.hpp"
#include "game/ads/crosspromo/vosk_ads_banner.hpp"
#include "game/ads/crosspromo/vosk_ads_icon.hpp"
#include "game/ads/crosspromo/vosk_ads_interstitial.hpp"
#include "game/ads/crosspromo/vosk_ads_interstitial_video.hpp"
#include "game/ads/crosspromo/vosk_ads_native.hpp"
#include "game/ads/crosspromo/vosk_ads_native_video.hpp"
#include "game/ads/crosspromo/vosk_ads_video.hpp"

namespace Quorlin::VoskAds {

// Ties the string names used in view templates to C++ members, so a template can fill a view
// without code that knows its layout. Two plain records of interface elements are described first,
// then the seven view components. Each string is a key separate from the member it points to:
// renaming a member leaves templates working, while changing a string cuts off templates that
// still use the old one.
void registerCrossPromoComponents(eng::ComponentRegistry& registry) {
  // The smaller record, for the icon view: it has no promo text, pictures or close controls.
  registry.record<IconData>("IconData")
      .field("Name", &IconData::Name)
      .field("Icon", &IconData::Icon)
      .field("RateStarsFill", &IconData::RateStarsFill)
      .field("RateStarsValue", &IconData::RateStarsValue)
      .field("DownloadBtn", &IconData::DownloadBtn);
  // One record serves several views, so a template may leave unset the elements its view never
  // touches.
  registry.record<VoskAdData>("VoskAdData")
      .field("Name", &VoskAdData::Name)
      .field("PromoText", &VoskAdData::PromoText)
      .field("Icon", &VoskAdData::Icon)
      .field("AdBG", &VoskAdData::AdBG)
      .field("AdImage", &VoskAdData::AdImage)
      .field("RateStarsFill", &VoskAdData::RateStarsFill)
      .field("RateStarsValue", &VoskAdData::RateStarsValue)
      .field("CloseBtn", &VoskAdData::CloseBtn)
      .field("CloseFill", &VoskAdData::CloseFill)
      .field("DownloadBtn", &VoskAdData::DownloadBtn);

  // IconTime sits on the view itself, not in IconData, so it is set per view.
  registry.add<VoskAdsIcon>("VoskAdsIcon")
      .field("Components", &VoskAdsIcon::Components)
      .field("IconTime", &VoskAdsIcon::IconTime);
  registry.add<VoskAdsBanner>("VoskAdsBanner").field("Components", &VoskAdsBanner::Components);
  registry.add<VoskAdsInterstitial>("VoskAdsInterstitial")
      .field("Components", &VoskAdsInterstitial::Components);
  // The player and the feed are separate components, so the template has to link both. Their keys
  // are lower case, like the members.
  registry.add<VoskAdsInterstitialVideo>("VoskAdsInterstitialVideo")
      .field("Components", &VoskAdsInterstitialVideo::Components)
      .field("LoaderPanel", &VoskAdsInterstitialVideo::LoaderPanel)
      .field("ReplayButton", &VoskAdsInterstitialVideo::ReplayButton)
      .field("VideoTimer", &VoskAdsInterstitialVideo::VideoTimer)
      .field("player", &VoskAdsInterstitialVideo::player)
      .field("feed", &VoskAdsInterstitialVideo::feed);
  registry.add<VoskAdsNative>("VoskAdsNative")
      .field("Components", &VoskAdsNative::Components)
      .field("NativeObject", &VoskAdsNative::NativeObject);
  // Takes the same player and feed pair as the interstitial video, but has no replay button or
  // timer field.
  registry.add<VoskAdsNativeVideo>("VoskAdsNativeVideo")
      .field("Components", &VoskAdsNativeVideo::Components)
      .field("NativeObject", &VoskAdsNativeVideo::NativeObject)
      .field("LoaderPanel", &VoskAdsNativeVideo::LoaderPanel)
      .field("player", &VoskAdsNativeVideo::player)
      .field("feed", &VoskAdsNativeVideo::feed);
  // Registers no Components record: the name is a direct field here, beside the player, the feed
  // and VideoObject.
  registry.add<VoskAdsVideo>("VoskAdsVideo")
      .field("AppName", &VoskAdsVideo::AppName)
      .field("player", &VoskAdsVideo::player)
      .field("feed", &VoskAdsVideo::feed)
      .field("VideoObject", &VoskAdsVideo::VideoObject);
}

}  // namespace Quorlin::VoskAds
