// The native video panel's fill, loader and move to the next game at each end.
#include "game/ads/crosspromo/vosk_ads_native_video.hpp"

#include "engine/core/scene_object.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"
#include "game/ads/crosspromo/vosk_ads_native.hpp"

namespace Quorlin::VoskAds {

// Runs a video ad panel that moves on to another ad whenever its clip ends. A fill stores the
// service, then BuildAd shows the loader and has the player prepare the clip; VideoPrepared hides
// the loader and plays, and VideoEnded asks the service for the next native video. Each of the two
// event handlers is subscribed for one clip and removes itself when it runs.
void VoskAdsNativeVideo::onCreated() {
  if (!player) player = eng::Ref<eng::VideoPlayer>(object().getComponent<eng::VideoPlayer>());
  if (!feed) feed = eng::Ref<eng::VideoTextureFeed>(object().getComponent<eng::VideoTextureFeed>());
}

void VoskAdsNativeVideo::onDestroyed() {
  // Either event may still be pending when the view goes, so both handlers are taken off the
  // player.
  if (eng::VideoPlayer* p = player.get()) {
    p->prepared.remove(this, &VoskAdsNativeVideo::VideoPrepared);
    p->ended.remove(this, &VoskAdsNativeVideo::VideoEnded);
  }
}

void VoskAdsNativeVideo::CreateAd(VoskAds* service, const std::string& name, const std::string& promo,
                                  const std::string& videoURL, const std::string& url) {
  StoreService(service);
  BuildAd(name, promo, videoURL, url);
}

void VoskAdsNativeVideo::CreateAdWithPosition(VoskAds* service, float PosX, float PosY,
                                              const std::string& name, const std::string& promo,
                                              const std::string& videoURL, const std::string& url) {
  // Must come before BuildAd, which takes the icon from the stored service.
  StoreService(service);
  BuildAd(name, promo, videoURL, url);
  if (!NativeObject) NativeObject = eng::Ref<eng::UiLayout>(object().getComponent<eng::UiLayout>());
  if (eng::UiLayout* rect = NativeObject.get()) PlaceViewAt(*rect, PosX, PosY);
}

void VoskAdsNativeVideo::BuildAd(const std::string& name, const std::string& promo,
                                 const std::string& videoURL, const std::string& url) {
  if (eng::SceneObject* loader = LoaderPanel.get()) loader->setActive(true);
  appURL = url;
  appName = name;
  eng::VideoPlayer* p = player.get();
  // The address has to be set before prepare() below; without a player the texts, rating and
  // button are still filled, but the loader stays up.
  if (p) p->url = videoURL;
  if (VoskAds* service = _voskAds.get())
    if (eng::RawImage* icon = Components.Icon.get()) icon->texture = service->nativeIcon;
  SetText(Components.Name, name);
  SetText(Components.PromoText, promo);
  if (p) {
    p->prepared.addUnique(this, &VoskAdsNativeVideo::VideoPrepared);
    p->prepare();
  }
  SetAppRating(Components.RateStarsFill, Components.RateStarsValue);
  BindDownload(Components.DownloadBtn);
  ReportDisplayed();
}

void VoskAdsNativeVideo::VideoPrepared(eng::VideoPlayer& p) {
  if (eng::SceneObject* loader = LoaderPanel.get()) loader->setActive(false);
  p.play();
  p.ended.addUnique(this, &VoskAdsNativeVideo::VideoEnded);
  // The next fill subscribes again, so one preparation leads to one start of playback.
  p.prepared.remove(this, &VoskAdsNativeVideo::VideoPrepared);
}

void VoskAdsNativeVideo::VideoEnded(eng::VideoPlayer& p) {
  // Taken off before control passes to the service; VideoPrepared adds it again for the next clip.
  // With no service the panel stays on the finished clip.
  p.ended.remove(this, &VoskAdsNativeVideo::VideoEnded);
  if (VoskAds* service = _voskAds.get()) service->ShowNativeVideoAd();
}

}  // namespace Quorlin::VoskAds
