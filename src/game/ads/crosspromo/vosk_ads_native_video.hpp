// VoskAdsNativeVideo: the native panel playing the promoted game's clip; when a
// clip ends the service fills the same panel with the next game's.
#pragma once

#include <string>

#include "engine/ui/ui_layout.hpp"
#include "engine/video/video_player.hpp"
#include "engine/video/video_texture_feed.hpp"
#include "game/ads/crosspromo/vosk_ad_data.hpp"
#include "game/ads/crosspromo/vosk_ads_view.hpp"

namespace Quorlin::VoskAds {

class VoskAdsNativeVideo : public VoskAdsView {
 public:
  // Impressions and clicks count as a native ad's.
  VoskAdsNativeVideo() : VoskAdsView(Shared::AdTypes::NATIVE) {}

  VoskAdData Components;
  eng::Ref<eng::UiLayout> NativeObject;
  eng::Ref<eng::SceneObject> LoaderPanel;
  eng::Ref<eng::VideoPlayer> player;
  eng::Ref<eng::VideoTextureFeed> feed;

  void CreateAd(VoskAds* service, const std::string& name, const std::string& promo,
                const std::string& videoURL, const std::string& url);
  void CreateAdWithPosition(VoskAds* service, float PosX, float PosY, const std::string& name,
                            const std::string& promo, const std::string& videoURL, const std::string& url);

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void BuildAd(const std::string& name, const std::string& promo, const std::string& videoURL,
               const std::string& url);
  void VideoPrepared(eng::VideoPlayer& p);
  void VideoEnded(eng::VideoPlayer& p);
};

}  // namespace Quorlin::VoskAds
