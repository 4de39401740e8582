// The still interstitial's fill, close countdown on real time, and close.
#include "game/ads/crosspromo/vosk_ads_interstitial.hpp"

#include "engine/core/engine.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"

namespace Quorlin::VoskAds {

// Fills a full-screen still ad and holds its close button locked until a countdown on real time
// has run. CreateAd disables the button, empties the ring and sets Timer and adStarted before it
// starts CloseCountdown, whose loop depends on both. CloseInterstitial then resets the ad timer
// and has the view removed.
void VoskAdsInterstitial::CreateAd(const std::string& name, const std::string& promo, const std::string& url,
                                   VoskAds* service) {
  StoreService(service);
  appURL = url;
  appName = name;
  if (service) {
    if (eng::RawImage* icon = Components.Icon.get()) icon->texture = service->interstitialIcon;
    if (eng::RawImage* bg = Components.AdBG.get()) bg->texture = service->interstitialAdImage;
    if (eng::RawImage* picture = Components.AdImage.get()) picture->texture = service->interstitialAdImage;
  }
  SetText(Components.Name, name);
  SetText(Components.PromoText, promo);
  if (eng::Button* close = Components.CloseBtn.get()) close->interactable = false;
  if (eng::Image* ring = Components.CloseFill.get()) ring->fillAmount = 0.0f;
  Timer = 0.0f;
  adStarted = true;
  SetAppRating(Components.RateStarsFill, Components.RateStarsValue);
  BindDownload(Components.DownloadBtn);
  BindOnce(Components.CloseBtn, &VoskAdsInterstitial::CloseInterstitial);
  startRoutine(CloseCountdown());
  ReportDisplayed();
}

// Each pass waits one real second, so the ring goes 0.2, 0.4 and so on. On the fifth, Timer
// reaches kCloseLock, the button becomes interactable and clearing adStarted ends the loop.
eng::Routine VoskAdsInterstitial::CloseCountdown() {
  while (adStarted) {
    co_await eng::WaitReal{1.0};
    Timer += 1.0f;
    if (eng::Image* ring = Components.CloseFill.get()) ring->fillAmount = Timer / kCloseLock;
    if (Timer >= kCloseLock) {
      if (eng::Image* ring = Components.CloseFill.get()) ring->fillAmount = 1.0f;
      if (eng::Button* close = Components.CloseBtn.get()) close->interactable = true;
      adStarted = false;
    }
  }
}

void VoskAdsInterstitial::CloseInterstitial() {
  if (AdsControllerLink* l = link()) l->ResetAdTimer();
  // With no service to take the view down, it destroys its own object.
  if (VoskAds* service = _voskAds.get()) {
    service->DestroyAd(Shared::AdTypes::INTERSTITIAL);
  } else {
    engine().destroy(&object());
  }
}

}  // namespace Quorlin::VoskAds
