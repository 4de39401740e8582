// The house video's fill and its move to the next video at each end.
#include "game/ads/crosspromo/vosk_ads_video.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"
#include "game/ads/crosspromo/vosk_ads_native.hpp"

namespace Quorlin::VoskAds {

// Plays one promoted game's clip and asks for the next when it ends. Both CreateAd variants store
// the service and the position mode, then BuildAd fills the labels, starts the player and reports
// the impression. VideoEnded, bound to the player only while the view is enabled, goes back to the
// service with the same mode.
void VoskAdsVideo::onCreated() {
  if (!player) player = eng::Ref<eng::VideoPlayer>(object().getComponent<eng::VideoPlayer>());
  if (!feed) feed = eng::Ref<eng::VideoTextureFeed>(object().getComponent<eng::VideoTextureFeed>());
}

void VoskAdsVideo::onEnabled() {
  if (eng::VideoPlayer* p = player.get()) p->ended.addUnique(this, &VoskAdsVideo::VideoEnded);
}

void VoskAdsVideo::onDisabled() {
  if (eng::VideoPlayer* p = player.get()) p->ended.remove(this, &VoskAdsVideo::VideoEnded);
}

void VoskAdsVideo::CreateAd(const std::string& videoUrl, const std::string& name, const std::string& appurl,
                            VoskAds* service) {
  StoreService(service);
  withPosition = false;
  BuildAd(videoUrl, name, appurl);
}

void VoskAdsVideo::CreateAdWithPosition(float PosX, float PosY, const std::string& videoUrl,
                                        const std::string& name, const std::string& appurl,
                                        VoskAds* service) {
  StoreService(service);
  withPosition = true;
  BuildAd(videoUrl, name, appurl);
  // Kept because VideoEnded hands it to the service again, so the next clip is asked for at the
  // same place.
  Pos = {PosX, PosY};
  if (!VideoObject) VideoObject = eng::Ref<eng::UiLayout>(object().getComponent<eng::UiLayout>());
  if (eng::UiLayout* rect = VideoObject.get()) PlaceViewAt(*rect, PosX, PosY);
}

void VoskAdsVideo::BuildAd(const std::string& videoUrl, const std::string& name, const std::string& appurl) {
  appName = name;
  appURL = appurl;
  if (AppName) AppName->text = name;
  // Without a player no clip starts, but the link, the button and the impression report are still
  // handled.
  if (eng::VideoPlayer* p = player.get()) {
    p->url = videoUrl;
    p->play();
  }
  // The view is refilled at each clip's end; addUnique keeps one binding, so one tap opens the
  // store once.
  if (auto* button = object().getComponentInChildren<eng::Button>(true))
    button->onClick.addUnique(static_cast<VoskAdsView*>(this), &VoskAdsView::OpenURL);
  ReportDisplayed();
}

// With no service left there is nobody to ask for another clip, so nothing follows.
void VoskAdsVideo::VideoEnded(eng::VideoPlayer&) {
  VoskAds* service = _voskAds.get();
  if (!service) return;
  if (withPosition)
    service->ShowVideoWithPosition(Pos.x, Pos.y);
  else
    service->ShowVideoAd();
}

}  // namespace Quorlin::VoskAds
