// The interstitial video's fill, loader, countdown on real time, end card, replay
// and close.
#include "game/ads/crosspromo/vosk_ads_interstitial_video.hpp"

#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"

namespace Quorlin::VoskAds {

namespace {
// Plays a full-screen video ad from loader to end card and holds back its close button for a
// while. CreateAd has the player prepare the clip; VideoPrepared starts playback and the
// countdown, and VideoEnded shows the end card, from which ReplayVideo starts both again.
// Countdown and WayOut share CloseTimer: negative means playback has not begun, otherwise it holds
// the seconds counted.
void setActive(const eng::Ref<eng::SceneObject>& o, bool on) {
  if (eng::SceneObject* obj = o.get()) obj->setActive(on);
}
}  // namespace

void VoskAdsInterstitialVideo::onCreated() {
  if (!player) player = eng::Ref<eng::VideoPlayer>(object().getComponent<eng::VideoPlayer>());
  if (!feed) feed = eng::Ref<eng::VideoTextureFeed>(object().getComponent<eng::VideoTextureFeed>());
}

void VoskAdsInterstitialVideo::onDestroyed() {
  // The player must not be left with handlers that point to a destroyed view.
  if (eng::VideoPlayer* p = player.get()) {
    p->prepared.remove(this, &VoskAdsInterstitialVideo::VideoPrepared);
    p->ended.remove(this, &VoskAdsInterstitialVideo::VideoEnded);
  }
}

void VoskAdsInterstitialVideo::CreateAd(const std::string& name, const std::string& promo,
                                        const std::string& url, const std::string& videoURL,
                                        VoskAds* service) {
  StoreService(service);
  // Kept before VideoEnded puts the still picture on AdImage, so that ReplayVideo can bring it
  // back; if null, the replay uses the feed's texture.
  if (eng::RawImage* picture = Components.AdImage.get()) InterstitialVideoTex = picture->texture;
  setActive(LoaderPanel, true);
  setActive(ReplayButton, false);
  appURL = url;
  appName = name;
  if (eng::RawImage* icon = Components.Icon.get())
    icon->texture = service ? service->interstitialIcon : nullptr;
  CloseTimer = -1.0f;
  if (eng::VideoPlayer* p = player.get()) {
    p->url = videoURL;
    // Subscribed before prepare(), so the event is not missed however soon it comes.
    p->prepared.addUnique(this, &VoskAdsInterstitialVideo::VideoPrepared);
    p->prepare();
  }
  SetText(Components.Name, name);
  SetText(Components.PromoText, promo);
  if (eng::Button* close = Components.CloseBtn.get()) close->object().setActive(false);
  SetAppRating(Components.RateStarsFill, Components.RateStarsValue);
  BindDownload(Components.DownloadBtn);
  BindOnce(Components.CloseBtn, &VoskAdsInterstitialVideo::CloseInterstitial);
  // A clip that never becomes ready (damaged, unreadable) leaves the loader up and
  // the countdown unstarted: the close button still comes after the lock.
  startRoutine(WayOut());
  ReportDisplayed();
}

void VoskAdsInterstitialVideo::VideoPrepared(eng::VideoPlayer& p) {
  setActive(LoaderPanel, false);
  p.play();
  setActive(ReplayButton, false);
  p.ended.addUnique(this, &VoskAdsInterstitialVideo::VideoEnded);
  CloseTimer = 0.0f;
  videoTimer = videoMaxTimer = p.length();
  p.prepared.remove(this, &VoskAdsInterstitialVideo::VideoPrepared);
  adStarted = true;
  StartCountdown();
}

void VoskAdsInterstitialVideo::StartCountdown() {
  // Two countdowns at once would both add to CloseTimer and open the lock in about half the time,
  // so a replay stops the earlier one first.
  if (countdown_) stopRoutine(countdown_);
  countdown_ = startRoutine(Countdown());
}

// Counts the lock and the clip's remaining time together, one real second per pass. With a 3 s
// clip whose clock keeps pace, videoTimer goes 2, 1, 0; the fourth pass finds 0 and clears
// adStarted with CloseTimer at 4, and the second loop adds the missing second.
eng::Routine VoskAdsInterstitialVideo::Countdown() {
  while (adStarted) {
    co_await eng::WaitReal{1.0};
    CloseTimer += 1.0f;
    if (CloseTimer >= kCloseLock) ShowClose();
    if (videoTimer > 0) {
      const eng::VideoPlayer* p = player.get();
      // The time left comes from the player's own clock, so a stalled clip does not drain the
      // ring. Without a player it becomes 0 and the next pass ends the loop. At 12 s of a 30 s
      // clip, 18 s are left: the ring stands at 0.6 and the label reads 18.
      videoTimer = videoMaxTimer - (p ? p->currentTime() : videoMaxTimer);
      if (videoTimer < 0) videoTimer = 0;
      if (eng::Image* ring = Components.CloseFill.get())
        ring->fillAmount = videoMaxTimer > 0 ? static_cast<float>(videoTimer / videoMaxTimer) : 0.0f;
      if (eng::Text* label = VideoTimer.get()) label->text = std::to_string(std::lround(videoTimer));
    } else {
      videoTimer = 0;
      adStarted = false;
    }
  }
  // A clip shorter than the lock ended the countdown early: keep counting so the
  // close button still unlocks at the fifth second.
  while (CloseTimer < kCloseLock) {
    co_await eng::WaitReal{1.0};
    CloseTimer += 1.0f;
  }
  ShowClose();
}

eng::Routine VoskAdsInterstitialVideo::WayOut() {
  co_await eng::WaitReal{kCloseLock};
  // A clip that began at the fourth second has CloseTimer at 0 or more here, so the button is left
  // to Countdown, about 9 s after the fill.
  if (CloseTimer < 0) ShowClose();  // never started playing
}

// Countdown calls this on every pass once the lock is over; repeating it changes nothing.
void VoskAdsInterstitialVideo::ShowClose() {
  if (eng::Button* close = Components.CloseBtn.get()) {
    close->object().setActive(true);
    close->interactable = true;
  }
}

// True only if the button can be both seen and pressed: a hidden parent also makes it false.
bool VoskAdsInterstitialVideo::closeOffered() const {
  const eng::Button* close = Components.CloseBtn.get();
  return close && close->object().activeInHierarchy() && close->interactable;
}

void VoskAdsInterstitialVideo::VideoEnded(eng::VideoPlayer& p) {
  p.ended.remove(this, &VoskAdsInterstitialVideo::VideoEnded);
  if (eng::Text* label = VideoTimer.get()) label->object().setActive(false);
  if (VoskAds* service = _voskAds.get()) {
    if (eng::RawImage* bg = Components.AdBG.get()) bg->texture = service->interstitialAdImage;
    if (eng::RawImage* picture = Components.AdImage.get()) picture->texture = service->interstitialAdImage;
  }
  setActive(ReplayButton, true);
}

void VoskAdsInterstitialVideo::ReplayVideo() {
  eng::VideoPlayer* p = player.get();
  if (!p) return;
  p->playFromStart();
  // The lock count starts afresh, but a close button already showing is not hidden again.
  CloseTimer = 0.0f;
  videoTimer = videoMaxTimer = p->length();
  setActive(ReplayButton, false);
  if (eng::Text* label = VideoTimer.get()) label->object().setActive(true);
  // Back to the video's picture (the feed's texture once a picture has come).
  const std::shared_ptr<eng::Texture> video =
      InterstitialVideoTex ? InterstitialVideoTex : (feed ? feed->texture() : nullptr);
  if (eng::RawImage* bg = Components.AdBG.get()) bg->texture = video;
  if (eng::RawImage* picture = Components.AdImage.get()) picture->texture = video;
  adStarted = true;
  StartCountdown();
  p->ended.addUnique(this, &VoskAdsInterstitialVideo::VideoEnded);
}

void VoskAdsInterstitialVideo::CloseInterstitial() {
  if (AdsControllerLink* l = link()) l->ResetAdTimer();
  // The feed and the player are released while the view still exists; its removal comes last.
  if (eng::VideoTextureFeed* f = feed.get()) f->release();
  if (eng::VideoPlayer* p = player.get()) p->release();
  if (VoskAds* service = _voskAds.get()) {
    service->DestroyAd(Shared::AdTypes::INTERSTITIALVIDEO);
  } else {
    engine().destroy(&object());
  }
}

}  // namespace Quorlin::VoskAds
