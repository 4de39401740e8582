// VoskAdsVideo: a small looping house video with the promoted game's name (the
// main menu's); at each end the service fills it with the next video, keeping
// the position it was given.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/ui/ui_layout.hpp"
#include "engine/video/video_player.hpp"
#include "engine/video/video_texture_feed.hpp"
#include "game/ads/crosspromo/vosk_ads_view.hpp"

namespace Quorlin::VoskAds {

class VoskAdsVideo : public VoskAdsView {
 public:
  VoskAdsVideo() : VoskAdsView(Shared::AdTypes::VIDEO) {}

  eng::Ref<eng::Text> AppName;
  eng::Ref<eng::VideoPlayer> player;
  eng::Ref<eng::VideoTextureFeed> feed;
  eng::Ref<eng::UiLayout> VideoObject;
  bool withPosition = false;
  glm::vec2 Pos{0.0f, 0.0f};

  void CreateAd(const std::string& videoUrl, const std::string& name, const std::string& appurl,
                VoskAds* service);
  void CreateAdWithPosition(float PosX, float PosY, const std::string& videoUrl, const std::string& name,
                            const std::string& appurl, VoskAds* service);

 protected:
  void onCreated() override;
  void onEnabled() override;
  void onDisabled() override;

 private:
  void BuildAd(const std::string& videoUrl, const std::string& name, const std::string& appurl);
  void VideoEnded(eng::VideoPlayer& p);
};

}  // namespace Quorlin::VoskAds
