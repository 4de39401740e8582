// VoskAdsInterstitialVideo: the full-screen house video. A loader shows until the
// clip is prepared; the close button appears 5 s of real time after playback
// starts, a ring drains and a label counts the seconds left; at the end the
// campaign's still picture is the end card and a replay button is offered. A clip
// shorter than 5 s, or one that never becomes ready, still gets its close button
// 5 s on: a full-screen ad always has a way out.
#pragma once

#include <memory>
#include <string>

#include "engine/core/routine.hpp"
#include "engine/render/texture.hpp"
#include "engine/video/video_player.hpp"
#include "engine/video/video_texture_feed.hpp"
#include "game/ads/crosspromo/vosk_ad_data.hpp"
#include "game/ads/crosspromo/vosk_ads_view.hpp"

namespace Quorlin::VoskAds {

class VoskAdsInterstitialVideo : public VoskAdsView {
 public:
  VoskAdsInterstitialVideo() : VoskAdsView(Shared::AdTypes::INTERSTITIALVIDEO) {}

  static constexpr float kCloseLock = 5.0f;  // seconds of real time

  VoskAdData Components;
  eng::Ref<eng::SceneObject> LoaderPanel;
  eng::Ref<eng::SceneObject> ReplayButton;
  eng::Ref<eng::Text> VideoTimer;
  eng::Ref<eng::VideoPlayer> player;
  eng::Ref<eng::VideoTextureFeed> feed;  // the player's pictures on AdImage and AdBG
  std::shared_ptr<eng::Texture> InterstitialVideoTex;
  float CloseTimer = -1.0f;  // seconds since playback started
  double videoTimer = 0.0;
  double videoMaxTimer = 0.0;
  bool adStarted = false;

  void CreateAd(const std::string& name, const std::string& promo, const std::string& url,
                const std::string& videoURL, VoskAds* service);
  void ReplayVideo();
  void CloseInterstitial();
  bool closeOffered() const;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void VideoPrepared(eng::VideoPlayer& p);
  void VideoEnded(eng::VideoPlayer& p);
  void ShowClose();
  void StartCountdown();
  eng::Routine Countdown();
  eng::Routine WayOut();

  eng::RoutineId countdown_ = 0;
};

}  // namespace Quorlin::VoskAds
