// The display side of the house-ad service: start-up, view templates, the display
// operations with their gates, the deferred video (and icon) show, the scene
// change rule and DestroyAd.
//
// Sections: start-up and templates | helpers | image and native formats | video |
// scene change and DestroyAd
#include <filesystem>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/files.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"
#include "game/ads/crosspromo/vosk_ads_banner.hpp"
#include "game/ads/crosspromo/vosk_ads_icon.hpp"
#include "game/ads/crosspromo/vosk_ads_interstitial.hpp"
#include "game/ads/crosspromo/vosk_ads_interstitial_video.hpp"
#include "game/ads/crosspromo/vosk_ads_native.hpp"
#include "game/ads/crosspromo/vosk_ads_native_video.hpp"
#include "game/ads/crosspromo/vosk_ads_video.hpp"
#include "game/shared/shared_utils.hpp"

namespace Quorlin::VoskAds {

using Shared::AdTypes;
using Shared::Orientation;
using Shared::SharedUtils;

// ---- start-up and templates ------------------------------------------------------------

void VoskAds::CacheAdTemplates() {
  const std::string folder =
      std::string(kTemplateRoot) + kTemplateFolder + "/" +
      (SharedUtils::GameOrientation == Orientation::Portrait ? "Portrait" : "Landscape");
  const auto load = [&](eng::ObjectTemplate& field, const char* name) {
    std::string problem;
    auto loaded = eng::ObjectTemplate::read(folder + "/" + name, problem);
    field = loaded ? std::move(*loaded) : eng::ObjectTemplate{};
    if (!loaded)
      SharedUtils::ShowWarning_BSL(std::string("No view template \"") + folder + "/" + name + "\" (" +
                                   problem +
                                   "): that house-ad format is not shown (regenerate the templates with "
                                   "tools/scene_parts/house_ads.py)");
  };
  load(IconAdTemplate, "IconAd");
  load(BannerAdTemplate, "BannerAd");
  load(InterstitialAdTemplate, "InterstitialAd");
  load(InterstitialVideoAdTemplate, "InterstitialVideoAd");
  load(NativeAdTemplate, "NativeAd");
  load(NativeVideoAdTemplate, "NativeVideoAd");
  load(VideoAdTemplate, "VideoAd");
}

void VoskAds::Initialize() {
  if (isInitialized) return;
  CacheAdTemplates();
  // (the catalogue sync starts here)
  SubscribeSceneChanges();
}

void VoskAds::SubscribeSceneChanges() {
  if (sceneSubscribed_) return;
  engine().activeSceneChanged.addUnique(this, &VoskAds::OnSceneChanged);
  sceneSubscribed_ = true;
}

void VoskAds::onDestroyed() {
  OnVideoAdReady.remove(this, &VoskAds::ShowVideoAd);
  OnIconAdReady.remove(this, &VoskAds::ShowIconAd);
  if (sceneSubscribed_) engine().activeSceneChanged.remove(this, &VoskAds::OnSceneChanged);
}

// ---- helpers -----------------------------------------------------------------------------

std::int32_t VoskAds::CampaignIndex(const std::vector<std::int32_t>& rotation, std::int32_t current) const {
  if (current < 0 || static_cast<std::size_t>(current) >= rotation.size()) return -1;
  const std::int32_t index = rotation[static_cast<std::size_t>(current)];
  return index >= 0 && static_cast<std::size_t>(index) < adData.size() ? index : -1;
}

const AdData* VoskAds::Campaign(const std::vector<std::int32_t>& rotation, std::int32_t current) const {
  const std::int32_t index = CampaignIndex(rotation, current);
  return index < 0 ? nullptr : &adData[static_cast<std::size_t>(index)];
}

namespace {

// The link at a campaign's counter, or nothing when the counter is off the list.
const std::string* LinkAt(const std::vector<std::string>& links, std::int32_t counter) {
  if (counter < 0 || static_cast<std::size_t>(counter) >= links.size()) return nullptr;
  return &links[static_cast<std::size_t>(counter)];
}

// Every listed file is in the cache (a vanished one ends the show silently).
bool Cached(std::initializer_list<const std::string*> links) {
  for (const std::string* link : links)
    if (!link || link->empty() || !eng::files::isFile(VoskAds::CachePath(*link))) return false;
  return true;
}

bool Enabled(const AdsControllerLink* link, AdTypes type) { return link && link->IsFormatEnabled(type); }

}  // namespace

// A cached image as a texture; a damaged or oversized file is a warning and no
// texture, so the format is not shown rather than drawn as garbage.
std::shared_ptr<eng::Texture> VoskAds::DecodeCached(const std::string& path, const char* format) {
  const eng::files::FileRead read = eng::files::readFile(path, eng::Texture::kMaxImageBytes);
  std::string problem = read.problem;
  std::shared_ptr<eng::Texture> texture;
  if (read.ok()) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(read.bytes.data());
    texture = eng::Texture::decodeImage({bytes, read.bytes.size()}, problem);
  }
  if (!texture)
    SharedUtils::ShowWarning_BSL(std::string("The cached image \"") + path + "\" cannot be used (" + problem +
                                 "): the " + format + " ad is not shown");
  return texture;
}

template <typename V>
V* VoskAds::MakeView(const eng::ObjectTemplate& from, const char* format) {
  if (from.empty()) {
    SharedUtils::ShowWarning_BSL(std::string("No view template for the ") + format + " ad: it is not shown");
    return nullptr;
  }
  eng::SceneObject* root = eng::instantiateTemplate(engine(), from);
  V* view = root ? root->getComponentInChildren<V>(true) : nullptr;
  if (!view) {
    SharedUtils::ShowWarning_BSL(std::string("The view template \"") + from.path + "\" has no view of the " +
                                 format + " ad: it is not shown");
    if (root) engine().destroy(root);
    return nullptr;
  }
  return view;
}

// ---- image and native formats --------------------------------------------------------------

void VoskAds::ShowIconAd() {
  if (!Enabled(controller, AdTypes::ICON) || !isIconAdReady) {
    SharedUtils::ShowWarning_BSL("Icon Ad either not enabled or not ready!");
    // Asked for before its creative was ready (the menu asks once, when it opens):
    // the icon comes as soon as it is, while its screen is still up.
    if (Enabled(controller, AdTypes::ICON)) OnIconAdReady.addUnique(this, &VoskAds::ShowIconAd);
    return;
  }
  OnIconAdReady.remove(this, &VoskAds::ShowIconAd);
  const AdData* c = Campaign(IconAds, currentIcon);
  if (!c || !Cached({&c->iconFileLink})) return;
  icon.reset();
  icon = DecodeCached(CachePath(c->iconFileLink), "icon");
  if (!icon) return;
  VoskAdsIcon* view = iconAdView.get();
  if (!view) view = MakeView<VoskAdsIcon>(IconAdTemplate, "icon");
  if (!view) return;
  iconAdView = eng::Ref<VoskAdsIcon>(view);
  view->CreateAd(this, c->name, c->downloadLink);
  RequestIconAd();
}

void VoskAds::ShowBannerAd() {
  if (!Enabled(controller, AdTypes::BANNER) || !isBannerAdReady) {
    SharedUtils::ShowWarning_BSL("Banner Ad either not enabled or not ready!");
    return;
  }
  bannerIcon.reset();
  const std::int32_t index = CampaignIndex(BannerAds, currentBanner);
  if (index < 0) return;
  const AdData& c = adData[static_cast<std::size_t>(index)];
  if (!Cached({&c.iconFileLink})) return;
  bannerIcon = DecodeCached(CachePath(c.iconFileLink), "banner");
  if (!bannerIcon) return;
  VoskAdsBanner* view = bannerAdView.get();
  if (!view) view = MakeView<VoskAdsBanner>(BannerAdTemplate, "banner");
  if (!view) return;
  bannerAdView = eng::Ref<VoskAdsBanner>(view);
  view->controller = controller;  // the banner is filled without the service
  view->CreateAd(bannerIcon, c.name, GetPromoText(index), c.downloadLink);
  RequestBanneAd();
}

bool VoskAds::ShowInterstitialAd() {
  if (controller && !controller->CanShowAd()) {
    SharedUtils::ShowMessage_BSL("Cannot show interstitial before 30 seconds !");
    return false;
  }
  if (!Enabled(controller, AdTypes::INTERSTITIAL) || !isInterstitialAdReady) {
    SharedUtils::ShowWarning_BSL("Interstitial Ad either not enabled or not ready!");
    return false;
  }
  interstitialIcon.reset();
  interstitialAdImage.reset();
  const std::int32_t index = CampaignIndex(InterstitialAds, currentInterstitial);
  if (index < 0) return false;
  const AdData& c = adData[static_cast<std::size_t>(index)];
  const std::string* picture = LinkAt(c.interstitialFileLink, c.interstitialFileCounter);
  if (!Cached({&c.iconFileLink, picture})) return false;
  interstitialIcon = DecodeCached(CachePath(c.iconFileLink), "interstitial");
  interstitialAdImage = interstitialIcon ? DecodeCached(CachePath(*picture), "interstitial") : nullptr;
  if (!interstitialIcon || !interstitialAdImage) return false;
  auto* view = MakeView<VoskAdsInterstitial>(InterstitialAdTemplate, "interstitial");
  if (!view) return false;
  interstitialAdView = eng::Ref<VoskAdsInterstitial>(view);
  view->CreateAd(c.name, GetPromoText(index), c.downloadLink, this);
  RequestInterstitialAd();
  // The still interstitial answers false even when it showed; callers that need to
  // know look at whether its view is up (interstitialAdView).
  return false;
}

bool VoskAds::ShowInterstitialVideoAd() {
  if (controller && !controller->CanShowAd()) {
    SharedUtils::ShowMessage_BSL("Cannot show interstitial before 30 seconds !");
    return false;
  }
  if (!Enabled(controller, AdTypes::INTERSTITIALVIDEO) || !isInterstitialVideoAdReady) {
    SharedUtils::ShowWarning_BSL("Interstitial Video Ad either not enabled or not ready!");
    return false;
  }
  interstitialIcon.reset();
  interstitialAdImage.reset();
  const std::int32_t index = CampaignIndex(InterstitialVideoAds, currentInterstitialVideo);
  if (index < 0) return false;
  const AdData& c = adData[static_cast<std::size_t>(index)];
  const std::string* picture = LinkAt(c.interstitialFileLink, c.interstitialFileCounter);
  const std::string* clip = LinkAt(c.interstitialVideoLink, c.interstitialVideoCounter);
  if (!Cached({&c.iconFileLink, picture, clip})) return false;
  interstitialIcon = DecodeCached(CachePath(c.iconFileLink), "interstitial video");
  interstitialAdImage = interstitialIcon ? DecodeCached(CachePath(*picture), "interstitial video") : nullptr;
  if (!interstitialIcon || !interstitialAdImage) return false;
  auto* view = MakeView<VoskAdsInterstitialVideo>(InterstitialVideoAdTemplate, "interstitial video");
  if (!view) return false;
  interstitialVideoAdView = eng::Ref<VoskAdsInterstitialVideo>(view);
  view->CreateAd(c.name, GetPromoText(index), c.downloadLink, CachePath(*clip), this);
  RequestInterstitialVideoAd();
  return true;
}

bool VoskAds::ShowNativeAd() { return ShowNative(std::nullopt); }

bool VoskAds::ShowNativeAdWithPosition(float PosX, float PosY) { return ShowNative(glm::vec2{PosX, PosY}); }

bool VoskAds::ShowNative(std::optional<glm::vec2> at) {
  if (!Enabled(controller, AdTypes::NATIVE) || !isNativeAdReady) {
    SharedUtils::ShowWarning_BSL("Native Ad either not enabled or not ready!");
    return false;
  }
  nativeAdImage.reset();
  nativeIcon.reset();
  const std::int32_t index = CampaignIndex(NativeAds, currentNative);
  if (index < 0) return false;
  const AdData& c = adData[static_cast<std::size_t>(index)];
  const std::string* picture = LinkAt(c.interstitialFileLink, c.interstitialFileCounter);
  if (!Cached({&c.iconFileLink, picture})) return false;
  nativeIcon = DecodeCached(CachePath(c.iconFileLink), "native");
  nativeAdImage = nativeIcon ? DecodeCached(CachePath(*picture), "native") : nullptr;
  if (!nativeIcon || !nativeAdImage) return false;
  VoskAdsNative* view = nativeAdView.get();
  if (!view) view = MakeView<VoskAdsNative>(NativeAdTemplate, "native");
  if (!view) return false;
  nativeAdView = eng::Ref<VoskAdsNative>(view);
  if (at)
    view->CreateAdWithPosition(this, at->x, at->y, c.name, GetPromoText(index), c.downloadLink);
  else
    view->CreateAd(this, c.name, GetPromoText(index), c.downloadLink);
  RequestNativeAd();
  return true;
}

bool VoskAds::ShowNativeVideoAd() {
  if (!Enabled(controller, AdTypes::NATIVEVIDEO) || !isNativeVideoAdReady) {
    SharedUtils::ShowWarning_BSL("Native Video Ad either not enabled or not ready!");
    return false;
  }
  nativeIcon.reset();
  const std::int32_t index = CampaignIndex(NativeVideoAds, currentNativeVideo);
  if (index < 0) return false;
  const AdData& c = adData[static_cast<std::size_t>(index)];
  const std::string* clip = LinkAt(c.interstitialVideoLink, c.interstitialVideoCounter);
  if (!Cached({&c.iconFileLink, clip})) return false;
  nativeIcon = DecodeCached(CachePath(c.iconFileLink), "native video");
  if (!nativeIcon) return false;
  VoskAdsNativeVideo* view = nativeVideoAdView.get();
  if (!view) view = MakeView<VoskAdsNativeVideo>(NativeVideoAdTemplate, "native video");
  if (!view) return false;
  nativeVideoAdView = eng::Ref<VoskAdsNativeVideo>(view);
  view->CreateAd(this, c.name, GetPromoText(index), CachePath(*clip), c.downloadLink);
  RequestNativeVideoAd();
  return true;
}

// ---- video ---------------------------------------------------------------------------------

void VoskAds::ShowVideoAd() { ShowVideo(std::nullopt); }

void VoskAds::ShowVideoWithPosition(float PosX, float PosY) { ShowVideo(glm::vec2{PosX, PosY}); }

void VoskAds::ShowVideo(std::optional<glm::vec2> at) {
  OnVideoAdReady.remove(this, &VoskAds::ShowVideoAd);
  if (!Enabled(controller, AdTypes::VIDEO)) {
    SharedUtils::ShowWarning_BSL(at ? "Video Ad not enabled !" : "Video Ad either not enabled or not ready!");
    return;
  }
  const AdData* c = Campaign(VideoAds, currentVideo);
  const std::string* clip = c ? LinkAt(c->videoFileLink, c->videoFileCounter) : nullptr;
  if (isVideoAdReady && Cached({clip})) {
    VoskAdsVideo* view = videoView.get();
    if (!view) view = MakeView<VoskAdsVideo>(VideoAdTemplate, "video");
    if (!view) return;
    videoView = eng::Ref<VoskAdsVideo>(view);
    if (at)
      view->CreateAdWithPosition(at->x, at->y, CachePath(*clip), c->name, c->downloadLink, this);
    else
      view->CreateAd(CachePath(*clip), c->name, c->downloadLink, this);
    RequestVideoAd();
    OnVideoAdReady.remove(this, &VoskAds::ShowVideoAd);
    return;
  }
  // Shown when the creative is ready; a positioned request comes back unpositioned.
  OnVideoAdReady.addUnique(this, &VoskAds::ShowVideoAd);
  SharedUtils::ShowWarning_BSL("Video Ad not ready yet!");
}

bool VoskAds::videoShowPending() const { return OnVideoAdReady.contains(this, &VoskAds::ShowVideoAd); }
bool VoskAds::iconShowPending() const { return OnIconAdReady.contains(this, &VoskAds::ShowIconAd); }

// ---- scene change and DestroyAd -----------------------------------------------------------

void VoskAds::OnSceneChanged(const std::string& /*current*/, const std::string& next) {
  // This game's menu is a panel of its main scene: a pending show survives a change
  // to a scene that opens on the menu, as it would a change to a menu scene.
  if (next == "MainMenu" || (MainMenuShown && MainMenuShown())) return;
  OnVideoAdReady.remove(this, &VoskAds::ShowVideoAd);
  OnIconAdReady.remove(this, &VoskAds::ShowIconAd);
}

namespace {
template <typename V>
void DestroyViews(eng::Engine& engine, void (*before)(V&) = nullptr) {
  for (V* view : engine.findAll<V>(false)) {
    if (before) before(*view);
    engine.destroy(&view->object());
  }
}
template <typename V>
void ReleaseVideo(V& view) {
  if (eng::VideoTextureFeed* feed = view.feed.get()) feed->release();
  if (eng::VideoPlayer* player = view.player.get()) player->release();
}
}  // namespace

void VoskAds::DestroyAd(AdTypes adType) {
  eng::Engine& e = engine();
  switch (adType) {
    case AdTypes::ICON:
      OnIconAdReady.remove(this, &VoskAds::ShowIconAd);  // its screen is gone
      DestroyViews<VoskAdsIcon>(e);
      icon.reset();
      break;
    case AdTypes::BANNER:
      DestroyViews<VoskAdsBanner>(e);
      bannerIcon.reset();
      break;
    case AdTypes::INTERSTITIAL:
      DestroyViews<VoskAdsInterstitial>(e);
      interstitialIcon.reset();
      interstitialAdImage.reset();
      break;
    case AdTypes::INTERSTITIALVIDEO:
      DestroyViews<VoskAdsInterstitialVideo>(e);
      interstitialIcon.reset();
      interstitialAdImage.reset();
      break;
    case AdTypes::NATIVE:
      DestroyViews<VoskAdsNative>(e);
      nativeIcon.reset();
      nativeAdImage.reset();
      break;
    case AdTypes::NATIVEVIDEO:
      DestroyViews<VoskAdsNativeVideo>(e, &ReleaseVideo<VoskAdsNativeVideo>);
      nativeIcon.reset();
      nativeAdImage.reset();
      break;
    case AdTypes::VIDEO:
      OnVideoAdReady.remove(this, &VoskAds::ShowVideoAd);
      DestroyViews<VoskAdsVideo>(e, &ReleaseVideo<VoskAdsVideo>);
      break;
    default:
      break;
  }
}

}  // namespace Quorlin::VoskAds
