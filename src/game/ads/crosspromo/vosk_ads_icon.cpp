// The icon view's fill and its refill timer on scaled time.
#include "game/ads/crosspromo/vosk_ads_icon.hpp"

#include "game/ads/crosspromo/vosk_ads.hpp"

namespace Quorlin::VoskAds {

void VoskAdsIcon::CreateAd(VoskAds* service, const std::string& name, const std::string& url) {
  StoreService(service);
  appURL = url;
  appName = name;
  if (eng::RawImage* icon = Components.Icon.get()) icon->texture = service ? service->icon : nullptr;
  SetText(Components.Name, name);
  SetAppRating(Components.RateStarsFill, Components.RateStarsValue);
  BindDownload(Components.DownloadBtn);
  // One timer, whoever filled the view last.
  stopAllRoutines();
  startRoutine(IconTimer());
  ReportDisplayed();
}

eng::Routine VoskAdsIcon::IconTimer() {
  co_await eng::WaitScaled{IconTime};
  if (VoskAds* service = _voskAds.get()) service->ShowIconAd();
}

}  // namespace Quorlin::VoskAds
