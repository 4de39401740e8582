// VoskAds: the cross-promotion (house-ad) service on the mediation controller's
// object. It fetches the catalogue of the studio's other games (vosk_ads_catalogue.cpp),
// keeps one creative per format ready in the cache in the data folder
// (vosk_ads_cache.cpp) and shows them through its views (display operations below).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/render/texture.hpp"
#include "game/ads/crosspromo/ads_controller_link.hpp"
#include "game/ads/crosspromo/vosk_ads_records.hpp"
#include "game/shared/enums.hpp"

namespace Quorlin::VoskAds {

class VoskAdsIcon;
class VoskAdsBanner;
class VoskAdsInterstitial;
class VoskAdsInterstitialVideo;
class VoskAdsNative;
class VoskAdsNativeVideo;
class VoskAdsVideo;

class VoskAds : public eng::Component {
 public:
  // ---- rotation: the current index into each format's rotation list ----
  std::int32_t currentIcon = -1;
  std::int32_t currentBanner = -1;
  std::int32_t currentInterstitial = -1;
  std::int32_t currentInterstitialVideo = -1;
  std::int32_t currentVideo = -1;
  std::int32_t currentNative = -1;
  std::int32_t currentNativeVideo = -1;
  std::int32_t seedValue = -1;  // the last shuffle's seed; each shuffle adds 1 first

  // ---- readiness: every file of the format's next creative is in the cache ----
  bool isIconAdReady = false;
  bool isBannerAdReady = false;
  bool isInterstitialAdReady = false;
  bool isInterstitialVideoAdReady = false;
  bool isVideoAdReady = false;
  bool isNativeAdReady = false;
  bool isNativeVideoAdReady = false;

  // ---- rotation lists: indices into adData, no duplicates ----
  std::vector<std::int32_t> IconAds;
  std::vector<std::int32_t> BannerAds;
  std::vector<std::int32_t> InterstitialAds;
  std::vector<std::int32_t> InterstitialVideoAds;
  std::vector<std::int32_t> VideoAds;
  std::vector<std::int32_t> NativeAds;
  std::vector<std::int32_t> NativeVideoAds;

  // ---- campaign table: entry i of adData belongs to entry i of projects ----
  std::optional<std::vector<std::int32_t>> projects;
  std::vector<AdData> adData;

  bool isInitialized = false;

  // ---- files of the format's creative counted so far ----
  std::int32_t iconFilesCounter = 0;
  std::int32_t bannerFilesCounter = 0;
  std::int32_t interstitialFilesCounter = 0;
  std::int32_t interstitialVideoFilesCounter = 0;
  std::int32_t videoFilesCounter = 0;
  std::int32_t nativeFilesCounter = 0;
  std::int32_t nativeVideoFilesCounter = 0;

  // The mediation controller, handed over when it adds the service.
  AdsControllerLink* controller = nullptr;

  // ---- static events, one subscriber list each for the whole program ----
  static inline eng::Event<> OnAdsInitialized;  // a table with at least one campaign was built
  static inline eng::Event<> OnVideoAdReady;    // the video creative became ready
  static inline eng::Event<> OnAdsInitializeFailed;
  static inline eng::Event<Shared::AdTypes> OnAdDisplayed;

  // Longest refusal text logged whole.
  static constexpr std::size_t kLoggedReplyCap = 300;
  // Cached files are reused while younger than this (a week).
  static constexpr double kFreshHours = 168.0;
  // Largest creative taken, by kind: a runaway body stops there and fails.
  static constexpr std::uint64_t kMaxImageBytes = 8ull << 20;
  static constexpr std::uint64_t kMaxVideoBytes = 64ull << 20;
  // A video is larger than the other replies: it gets longer than the 30 s default.
  static constexpr double kVideoTimeoutSeconds = 120.0;
  // Pause on real time after a download before it counts.
  static constexpr double kSettleSeconds = 1.0;
  // Written into every project folder the cache creates; the cleanup deletes only
  // folders that hold it.
  static constexpr const char* kCacheMarker = ".voskads-cache";

  // Starts the catalogue sync; does nothing once initialised or while a sync runs.
  void Initialize();

  // ---- catalogue (vosk_ads_catalogue.cpp) ----
  eng::Routine FetchProjectsMeta();
  eng::Routine ConfigureBaseAds(std::vector<std::int32_t> projectIds, std::vector<PromoText> promoTxt);
  static std::vector<std::string> GetLinks(std::int32_t project, std::int32_t adType,
                                           const std::vector<CrossPromoURL>& url);
  static std::optional<std::vector<std::string>> GetPromoMessages(std::int32_t project,
                                                                  const std::vector<PromoText>& promoText);
  // One of the campaign's promo messages, picked at random; its name when it has
  // none; empty for an index outside adData.
  std::string GetPromoText(std::int32_t adIndex) const;
  // Whether a catalogue sync is running now.
  bool IsSyncing() const { return syncing_; }

  // ---- creative cache (vosk_ads_cache.cpp) ----
  // Prepare the next creative of the format; called at start for each enabled
  // format and by the display operations after each shown ad.
  void RequestIconAd();
  void RequestBanneAd();
  void RequestInterstitialAd();
  void RequestInterstitialVideoAd();
  void RequestVideoAd();
  void RequestNativeAd();
  void RequestNativeVideoAd();

  void AdRequestHandler(Shared::AdTypes adType);
  void SetNextAdCounter(Shared::AdTypes adType);
  void AdRequestCompleted(Shared::AdTypes adType, std::int32_t TotalFiles);
  static bool IsFileFresh(double hours);
  static bool FileExists(const std::filesystem::path& path);
  void ShuffleAdCounters();
  void CleanExtraAds();

  // Where the file of `link` of the campaign of `project` lives in the cache;
  // nullopt (with a warning) for a link that may not become a path there.
  static std::optional<std::filesystem::path> CachePath(std::int32_t project, const std::string& link);
  // Age of a file in hours by its modification time (negative: dated in the
  // future); nullopt when it does not exist.
  static std::optional<double> FileAgeHours(const std::filesystem::path& path);
  // The campaign the format's rotation points at now, or nullptr.
  const AdData* CurrentCampaign(Shared::AdTypes adType) const;
  // Files being downloaded now (one transfer each, whatever number of formats wait).
  std::size_t DownloadsInFlight() const { return downloads_.size(); }

  // ---- display (vosk_ads_display.cpp) ----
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

  // The icon creative became ready: a deferred icon show waits on it.
  static inline eng::Event<> OnIconAdReady;
  // Whether the screen now up is the main menu (the flow room answers: its menu is
  // a panel of the main scene, not a scene of its own).
  static inline std::function<bool()> MainMenuShown;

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
  // The cache path of a file of the campaign, or nullopt (no such link, or one
  // that may not become a path).
  static std::optional<std::filesystem::path> CachedFile(const AdData& campaign,
                                                         const std::optional<std::string>& link);

  // The house-ad format switches of the mediation settings, read through the
  // controller (false without one).
  bool EnableIconAd() const { return controller && controller->EnableIconAd(); }
  bool EnableBannerAd() const { return controller && controller->EnableBannerAd(); }
  bool EnableInterstitialAd() const { return controller && controller->EnableInterstitialAd(); }
  bool EnableIntersitialVideoAd() const { return controller && controller->EnableIntersitialVideoAd(); }
  bool EnableVideoAd() const { return controller && controller->EnableVideoAd(); }
  bool EnableNativeAd() const { return controller && controller->EnableNativeAd(); }
  bool EnableNativeVideoAd() const { return controller && controller->EnableNativeVideoAd(); }

 protected:
  void onDestroyed() override;

 private:
  // The state of one format, by reference into the fields above.
  struct Slot {
    std::vector<std::int32_t>& list;
    std::int32_t& current;
    bool& ready;
    std::int32_t& filesCounter;
  };
  std::optional<Slot> slot(Shared::AdTypes adType);

  // Display helpers.
  std::shared_ptr<eng::Texture> DecodeCached(const std::filesystem::path& path, const char* format);
  template <typename V>
  V* MakeView(const eng::ObjectTemplate& from, const char* format);
  bool ShowNative(std::optional<glm::vec2> at);
  void ShowVideo(std::optional<glm::vec2> at);
  void SubscribeSceneChanges();
  void DisplayDestroyed();
  std::int32_t IndexOf(const AdData& campaign) const {
    return static_cast<std::int32_t>(&campaign - adData.data());
  }
  bool sceneSubscribed_ = false;
  void request(Shared::AdTypes adType);

  enum class FileKind { Image, Video };
  // A format waiting for a file being downloaded; `generation` tells a wait of an
  // earlier request of the format, which no longer counts.
  struct Waiter {
    Shared::AdTypes adType;
    std::int32_t totalFiles;
    std::uint64_t generation;
  };
  eng::Routine AdDownloadHandler(std::string downloadURL, std::filesystem::path saveURL,
                                 Shared::AdTypes adType, std::int32_t totalFiles, FileKind kind);
  // Marks `folder` as made by the cache (creating it); false when that fails.
  static bool MakeCacheFolder(const std::filesystem::path& folder);

  bool syncing_ = false;
  std::map<std::filesystem::path, std::vector<Waiter>> downloads_;  // by cache path
  std::map<Shared::AdTypes, std::uint64_t> generation_;             // of each format's last request
};

}  // namespace Quorlin::VoskAds
