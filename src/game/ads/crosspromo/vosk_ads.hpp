// VoskAds: the cross-promotion (house-ad) service. The mediation controller adds
// and initialises it; it owns the campaign table and the per-format creative
// rotation and cache, and shows the seven house-ad formats through their views,
// each made from an object template for the game's orientation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/render/texture.hpp"
#include "game/ads/crosspromo/ads_controller_link.hpp"
#include "game/shared/enums.hpp"

namespace Quorlin::VoskAds {

class VoskAdsIcon;
class VoskAdsBanner;
class VoskAdsInterstitial;
class VoskAdsInterstitialVideo;
class VoskAdsNative;
class VoskAdsNativeVideo;
class VoskAdsVideo;

// One promoted game of the campaign table.
struct AdData {
  std::int32_t project = 0;
  std::optional<std::vector<std::string>> promoMessage;
  std::string name;
  std::string iconFileLink;
  std::int32_t interstitialFileCounter = -1;
  std::vector<std::string> interstitialFileLink;
  std::int32_t videoFileCounter = -1;
  std::vector<std::string> videoFileLink;
  std::int32_t interstitialVideoCounter = -1;
  std::vector<std::string> interstitialVideoLink;
  std::string downloadLink;
};

class VoskAds : public eng::Component {
 public:
  // ---- rotation, readiness and the campaign table ----------------------------------
  std::int32_t currentIcon = -1, currentBanner = -1, currentInterstitial = -1, currentInterstitialVideo = -1,
               currentVideo = -1, currentNative = -1, currentNativeVideo = -1;
  std::int32_t seedValue = -1;
  bool isIconAdReady = false;
  bool isBannerAdReady = false;
  bool isInterstitialAdReady = false;
  bool isInterstitialVideoAdReady = false;
  bool isVideoAdReady = false;
  bool isNativeAdReady = false;
  bool isNativeVideoAdReady = false;
  std::vector<std::int32_t> IconAds, BannerAds, InterstitialAds, InterstitialVideoAds, VideoAds, NativeAds,
      NativeVideoAds;
  std::vector<std::int32_t> projects;
  std::vector<AdData> adData;
  bool isInitialized = false;
  // The mediation controller, handed over when it adds the service.
  AdsControllerLink* controller = nullptr;

  // ---- display side ------------------------------------------------------------------
  // Textures on display, decoded from the cached images.
  std::shared_ptr<eng::Texture> icon, bannerIcon, interstitialIcon, interstitialAdImage, nativeIcon,
      nativeAdImage;
  // View templates for the game's orientation (empty: none at the path).
  eng::ObjectTemplate IconAdTemplate, BannerAdTemplate, InterstitialAdTemplate, InterstitialVideoAdTemplate,
      NativeAdTemplate, NativeVideoAdTemplate, VideoAdTemplate;
  // Live views (absent once destroyed, so the next show creates one).
  eng::Ref<VoskAdsIcon> iconAdView;
  eng::Ref<VoskAdsBanner> bannerAdView;
  eng::Ref<VoskAdsInterstitial> interstitialAdView;
  eng::Ref<VoskAdsInterstitialVideo> interstitialVideoAdView;
  eng::Ref<VoskAdsNative> nativeAdView;
  eng::Ref<VoskAdsNativeVideo> nativeVideoAdView;
  eng::Ref<VoskAdsVideo> videoView;

  // Where the view templates live: kTemplateRoot + kTemplateFolder + "/" +
  // orientation + "/" + the format's name.
  static constexpr const char* kTemplateRoot = "Quorlin/Brisola/VoskAds/";
  static constexpr const char* kTemplateFolder = "Views";

  static inline eng::Event<> OnAdsInitialized;
  static inline eng::Event<> OnVideoAdReady;
  static inline eng::Event<> OnAdsInitializeFailed;
  static inline eng::Event<int> OnAdDisplayed;
  // The icon creative became ready: a deferred icon show waits on it.
  static inline eng::Event<> OnIconAdReady;
  // Whether the screen now up is the main menu (the flow room answers: its menu is
  // a panel of the main scene, not a scene of its own).
  static inline std::function<bool()> MainMenuShown;

  void Initialize();
  void CacheAdTemplates();

  void ShowIconAd();
  void ShowBannerAd();
  bool ShowInterstitialAd();
  bool ShowInterstitialVideoAd();
  void ShowVideoAd();
  void ShowVideoWithPosition(float PosX, float PosY);
  bool ShowNativeAd();
  bool ShowNativeAdWithPosition(float PosX, float PosY);
  bool ShowNativeVideoAd();
  void DestroyAd(Shared::AdTypes adType);
  void OnSceneChanged(const std::string& current, const std::string& next);

  // A show is waiting for its creative (the video's, or the icon's).
  bool videoShowPending() const;
  bool iconShowPending() const;

  // ---- data side (catalogue and cache) ---------------------------------------------
  void RequestIconAd() {}
  void RequestBanneAd() {}
  void RequestInterstitialAd() {}
  void RequestInterstitialVideoAd() {}
  void RequestVideoAd() {}
  void RequestNativeAd() {}
  void RequestNativeVideoAd() {}
  std::string GetPromoText(std::int32_t adIndex);
  // The cache path of a creative link (the data folder joined with it).
  static std::string CachePath(const std::string& link);

 protected:
  void onDestroyed() override;

 private:
  const AdData* Campaign(const std::vector<std::int32_t>& rotation, std::int32_t current) const;
  std::int32_t CampaignIndex(const std::vector<std::int32_t>& rotation, std::int32_t current) const;
  std::shared_ptr<eng::Texture> DecodeCached(const std::string& path, const char* format);
  template <typename V>
  V* MakeView(const eng::ObjectTemplate& from, const char* format);
  bool ShowNative(std::optional<glm::vec2> at);
  void ShowVideo(std::optional<glm::vec2> at);
  void SubscribeSceneChanges();

  bool sceneSubscribed_ = false;
};

}  // namespace Quorlin::VoskAds
