// The display side of the house-ad service: start-up, view templates, the display
// operations with their gates, the deferred video (and icon) show, the scene
// change rule and DestroyAd.
//
// Sections: start-up and templates | helpers | image and native formats | video |
// scene change and DestroyAd
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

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
  // The orientation is read when Initialize caches the templates, and the show methods use what
  // was cached then. In portrait the icon view comes from the template folder's "Portrait/IconAd",
  // otherwise from "Landscape/IconAd".
  const std::string folder =
      std::string(kTemplateRoot) + kTemplateFolder + "/" +
      (SharedUtils::GameOrientation == Orientation::Portrait ? "Portrait" : "Landscape");
  const auto load = [&](eng::ObjectTemplate& field, const char* name) {
    std::string problem;
    auto loaded = eng::ObjectTemplate::read(folder + "/" + name, problem);
    // A failed read leaves an empty template rather than an older one. MakeView tests for that, so
    // one missing template stops its own format and the other six still load.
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

void VoskAds::SubscribeSceneChanges() {
  // Initialize can run again after a failed sync, since isInitialized is still false then. The
  // flag keeps the subscription to one and tells DisplayDestroyed whether there is one to remove.
  if (sceneSubscribed_) return;
  engine().activeSceneChanged.addUnique(this, &VoskAds::OnSceneChanged);
  sceneSubscribed_ = true;
}

void VoskAds::DisplayDestroyed() {
  // Called from onDestroyed. The events hold handlers bound to this component, and the scene event
  // belongs to the engine, so they have to go before the component does.
  OnVideoAdReady.remove(this, &VoskAds::ShowVideoAd);
  OnIconAdReady.remove(this, &VoskAds::ShowIconAd);
  if (sceneSubscribed_) engine().activeSceneChanged.remove(this, &VoskAds::OnSceneChanged);
}

// ---- helpers -----------------------------------------------------------------------------

std::optional<std::filesystem::path> VoskAds::CachedFile(const AdData& campaign,
                                                         const std::optional<std::string>& link) {
  // A campaign without this link gives nothing, silently; CachePath is kept for real links because
  // it logs a warning for each one it refuses.
  if (!link || link->empty()) return std::nullopt;
  return CachePath(campaign.project, *link);
}

namespace {

// The link at a campaign's counter, or nothing when the counter is off the list.
std::optional<std::string> LinkAt(const std::optional<std::vector<std::string>>& links,
                                  std::int32_t counter) {
  // With three links the counters 0 to 2 give a link, while -1 or 3 gives nothing, and Cached then
  // ends the show.
  if (!links || counter < 0 || static_cast<std::size_t>(counter) >= links->size()) return std::nullopt;
  return (*links)[static_cast<std::size_t>(counter)];
}

// The cache paths of the campaign's listed files, or nothing when one is not in
// the cache (a vanished file ends the show silently; the format stays ready).
std::optional<std::vector<std::filesystem::path>> Cached(
    const AdData& c, std::initializer_list<std::optional<std::string>> links) {
  // The paths keep the order of the links, so callers can index them: for {icon, image, video} the
  // video is [2]. One missing file gives up the whole set, never a shorter list.
  std::vector<std::filesystem::path> paths;
  for (const auto& link : links) {
    auto path = VoskAds::CachedFile(c, link);
    if (!path || !eng::files::isFile(*path)) return std::nullopt;
    paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace

// A cached image as a texture; a damaged or oversized file is a warning and no
// texture, so the format is not shown rather than drawn as garbage.
std::shared_ptr<eng::Texture> VoskAds::DecodeCached(const std::filesystem::path& path, const char* format) {
  const eng::files::FileRead read = eng::files::readFile(path, eng::Texture::kMaxImageBytes);
  // Starts with the read's problem and is then handed to decodeImage, so the warning below can
  // name whichever of the two steps failed.
  std::string problem = read.problem;
  std::shared_ptr<eng::Texture> texture;
  if (read.ok()) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(read.bytes.data());
    texture = eng::Texture::decodeImage({bytes, read.bytes.size()}, problem);
  }
  if (!texture)
    SharedUtils::ShowWarning_BSL(std::string("The cached image \"") + path.string() + "\" cannot be used (" +
                                 problem + "): the " + format + " ad is not shown");
  return texture;
}

// Instantiates a format's template and returns the view of type V found in it, or null after a
// warning, on which the show methods stop. The caller stores the result in its own view member.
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
    // The template was instantiated but holds no V, so the new object is destroyed again;
    // otherwise each attempt would leave another one in the scene.
    if (root) engine().destroy(root);
    return nullptr;
  }
  return view;
}

// ---- image and native formats --------------------------------------------------------------

void VoskAds::ShowIconAd() {
  if (!EnableIconAd() || !isIconAdReady) {
    SharedUtils::ShowWarning_BSL("Icon Ad either not enabled or not ready!");
    // Asked for before its creative was ready (the menu asks once, when it opens):
    // the icon comes as soon as it is, while its screen is still up.
    if (EnableIconAd()) OnIconAdReady.addUnique(this, &VoskAds::ShowIconAd);
    return;
  }
  // This must come before RequestIconAd below. When the next icon is fresh in the cache, that
  // request raises OnIconAdReady before it returns, and a handler still subscribed would enter
  // ShowIconAd again. It also means that a show failing further down is not repeated by the next
  // ready event.
  OnIconAdReady.remove(this, &VoskAds::ShowIconAd);
  // Points into adData, which ConfigureBaseAds clears and rebuilds, so it is used within this call
  // and not stored.
  const AdData* c = CurrentCampaign(AdTypes::ICON);
  const auto files = c ? Cached(*c, {c->iconFileLink}) : std::nullopt;
  if (!files) return;
  // The old texture is let go before the new one is decoded. After a failed decode the member is
  // therefore null and does not hold the previous campaign's icon.
  icon.reset();
  icon = DecodeCached((*files)[0], "icon");
  if (!icon) return;
  // A view that is still up is refilled; a new one is made from the template only when the
  // reference gives none.
  VoskAdsIcon* view = iconAdView.get();
  if (!view) view = MakeView<VoskAdsIcon>(IconAdTemplate, "icon");
  if (!view) return;
  iconAdView = eng::Ref<VoskAdsIcon>(view);
  view->CreateAd(this, c->name.value_or(""), c->downloadLink.value_or(""));
  // Comes last because the request clears the ready flag and moves the rotation on to another
  // campaign. The early returns above skip it, so after a failed show the format stays ready with
  // the same campaign.
  RequestIconAd();
}

void VoskAds::ShowBannerAd() {
  // Unlike the icon and the video, a banner asked for too early is not remembered: the caller has
  // to ask again.
  if (!EnableBannerAd() || !isBannerAdReady) {
    SharedUtils::ShowWarning_BSL("Banner Ad either not enabled or not ready!");
    return;
  }
  bannerIcon.reset();
  const AdData* c = CurrentCampaign(AdTypes::BANNER);
  const auto files = c ? Cached(*c, {c->iconFileLink}) : std::nullopt;
  if (!files) return;
  bannerIcon = DecodeCached((*files)[0], "banner");
  if (!bannerIcon) return;
  VoskAdsBanner* view = bannerAdView.get();
  if (!view) view = MakeView<VoskAdsBanner>(BannerAdTemplate, "banner");
  if (!view) return;
  bannerAdView = eng::Ref<VoskAdsBanner>(view);
  view->controller = controller;  // the banner is filled without the service
  // GetPromoText takes a position in adData, hence IndexOf. It draws one of the campaign's
  // messages at random on each call and falls back to the campaign's name when it has none.
  view->CreateAd(bannerIcon, c->name.value_or(""), GetPromoText(IndexOf(*c)), c->downloadLink.value_or(""));
  RequestBanneAd();
}

bool VoskAds::ShowInterstitialAd() {
  // Without a controller this gate is skipped, and only the enable switch and the ready flag
  // decide.
  if (controller && !controller->CanShowAd()) {
    SharedUtils::ShowMessage_BSL("Cannot show interstitial before 30 seconds !");
    return false;
  }
  if (!EnableInterstitialAd() || !isInterstitialAdReady) {
    SharedUtils::ShowWarning_BSL("Interstitial Ad either not enabled or not ready!");
    return false;
  }
  interstitialIcon.reset();
  interstitialAdImage.reset();
  const AdData* c = CurrentCampaign(AdTypes::INTERSTITIAL);
  const auto files =
      c ? Cached(*c, {c->iconFileLink, LinkAt(c->interstitialFileLink, c->interstitialFileCounter)})
        : std::nullopt;
  if (!files) return false;
  interstitialIcon = DecodeCached((*files)[0], "interstitial");
  // The image is decoded only if the icon was, so a damaged icon gives one warning and no wasted
  // decode.
  interstitialAdImage = interstitialIcon ? DecodeCached((*files)[1], "interstitial") : nullptr;
  if (!interstitialIcon || !interstitialAdImage) return false;
  // Each show makes a new view, where the icon and the banner refill theirs. The reference then
  // names the latest one; DestroyAd searches by type and so does not depend on it.
  auto* view = MakeView<VoskAdsInterstitial>(InterstitialAdTemplate, "interstitial");
  if (!view) return false;
  interstitialAdView = eng::Ref<VoskAdsInterstitial>(view);
  view->CreateAd(c->name.value_or(""), GetPromoText(IndexOf(*c)), c->downloadLink.value_or(""), this);
  RequestInterstitialAd();
  // The still interstitial answers false even when it showed; whoever needs to
  // know looks at whether its view is up (interstitialAdView).
  return false;
}

bool VoskAds::ShowInterstitialVideoAd() {
  if (controller && !controller->CanShowAd()) {
    SharedUtils::ShowMessage_BSL("Cannot show interstitial before 30 seconds !");
    return false;
  }
  if (!EnableIntersitialVideoAd() || !isInterstitialVideoAdReady) {
    SharedUtils::ShowWarning_BSL("Interstitial Video Ad either not enabled or not ready!");
    return false;
  }
  // The still and the video interstitial keep their textures in the same two members, so showing
  // either one replaces what the other stored there.
  interstitialIcon.reset();
  interstitialAdImage.reset();
  const AdData* c = CurrentCampaign(AdTypes::INTERSTITIALVIDEO);
  // The same three files that AdRequestHandler collects for this format: icon, still image and
  // video. The first two are decoded here, while the video is handed to the view as a path.
  const auto files =
      c ? Cached(*c, {c->iconFileLink, LinkAt(c->interstitialFileLink, c->interstitialFileCounter),
                      LinkAt(c->interstitialVideoLink, c->interstitialVideoCounter)})
        : std::nullopt;
  if (!files) return false;
  interstitialIcon = DecodeCached((*files)[0], "interstitial video");
  interstitialAdImage = interstitialIcon ? DecodeCached((*files)[1], "interstitial video") : nullptr;
  if (!interstitialIcon || !interstitialAdImage) return false;
  auto* view = MakeView<VoskAdsInterstitialVideo>(InterstitialVideoAdTemplate, "interstitial video");
  if (!view) return false;
  interstitialVideoAdView = eng::Ref<VoskAdsInterstitialVideo>(view);
  view->CreateAd(c->name.value_or(""), GetPromoText(IndexOf(*c)), c->downloadLink.value_or(""),
                 (*files)[2].string(), this);
  RequestInterstitialVideoAd();
  return true;
}

bool VoskAds::ShowNativeAd() { return ShowNative(std::nullopt); }

bool VoskAds::ShowNativeAdWithPosition(float PosX, float PosY) { return ShowNative(glm::vec2{PosX, PosY}); }

// Serves both public calls. ShowNativeAdWithPosition(10, 20) arrives with `at` set and ends in
// CreateAdWithPosition; ShowNativeAd arrives without it and ends in CreateAd. True means that a
// view was filled, and a call made too early is not deferred.
bool VoskAds::ShowNative(std::optional<glm::vec2> at) {
  if (!EnableNativeAd() || !isNativeAdReady) {
    SharedUtils::ShowWarning_BSL("Native Ad either not enabled or not ready!");
    return false;
  }
  nativeAdImage.reset();
  nativeIcon.reset();
  const AdData* c = CurrentCampaign(AdTypes::NATIVE);
  const auto files =
      c ? Cached(*c, {c->iconFileLink, LinkAt(c->interstitialFileLink, c->interstitialFileCounter)})
        : std::nullopt;
  if (!files) return false;
  nativeIcon = DecodeCached((*files)[0], "native");
  nativeAdImage = nativeIcon ? DecodeCached((*files)[1], "native") : nullptr;
  if (!nativeIcon || !nativeAdImage) return false;
  VoskAdsNative* view = nativeAdView.get();
  if (!view) view = MakeView<VoskAdsNative>(NativeAdTemplate, "native");
  if (!view) return false;
  nativeAdView = eng::Ref<VoskAdsNative>(view);
  const std::string promo = GetPromoText(IndexOf(*c));
  if (at)
    view->CreateAdWithPosition(this, at->x, at->y, c->name.value_or(""), promo, c->downloadLink.value_or(""));
  else
    view->CreateAd(this, c->name.value_or(""), promo, c->downloadLink.value_or(""));
  RequestNativeAd();
  return true;
}

bool VoskAds::ShowNativeVideoAd() {
  if (!EnableNativeVideoAd() || !isNativeVideoAdReady) {
    SharedUtils::ShowWarning_BSL("Native Video Ad either not enabled or not ready!");
    return false;
  }
  // Shared with the native format. No still image is needed here, so nativeAdImage is left alone.
  nativeIcon.reset();
  const AdData* c = CurrentCampaign(AdTypes::NATIVEVIDEO);
  const auto files =
      c ? Cached(*c, {c->iconFileLink, LinkAt(c->interstitialVideoLink, c->interstitialVideoCounter)})
        : std::nullopt;
  if (!files) return false;
  nativeIcon = DecodeCached((*files)[0], "native video");
  if (!nativeIcon) return false;
  VoskAdsNativeVideo* view = nativeVideoAdView.get();
  if (!view) view = MakeView<VoskAdsNativeVideo>(NativeVideoAdTemplate, "native video");
  if (!view) return false;
  nativeVideoAdView = eng::Ref<VoskAdsNativeVideo>(view);
  view->CreateAd(this, c->name.value_or(""), GetPromoText(IndexOf(*c)), (*files)[1].string(),
                 c->downloadLink.value_or(""));
  RequestNativeVideoAd();
  return true;
}

// ---- video ---------------------------------------------------------------------------------

void VoskAds::ShowVideoAd() { ShowVideo(std::nullopt); }

void VoskAds::ShowVideoWithPosition(float PosX, float PosY) { ShowVideo(glm::vec2{PosX, PosY}); }

void VoskAds::ShowVideo(std::optional<glm::vec2> at) {
  // Any earlier pending show is dropped first, whatever happens next, and is added again at the
  // end only if there is still no video to show. This also keeps RequestVideoAd, which can raise
  // the event at once for a fresh file, from entering this method again.
  OnVideoAdReady.remove(this, &VoskAds::ShowVideoAd);
  if (!EnableVideoAd()) {
    SharedUtils::ShowWarning_BSL(at ? "Video Ad not enabled !" : "Video Ad either not enabled or not ready!");
    return;
  }
  const AdData* c = CurrentCampaign(AdTypes::VIDEO);
  // No campaign, a format that is not ready and a vanished file all leave this empty. Each leads
  // to the pending show below, not to a silent end as in the other formats.
  const auto files =
      c && isVideoAdReady ? Cached(*c, {LinkAt(c->videoFileLink, c->videoFileCounter)}) : std::nullopt;
  if (files) {
    VoskAdsVideo* view = videoView.get();
    if (!view) view = MakeView<VoskAdsVideo>(VideoAdTemplate, "video");
    if (!view) return;
    videoView = eng::Ref<VoskAdsVideo>(view);
    if (at)
      view->CreateAdWithPosition(at->x, at->y, (*files)[0].string(), c->name.value_or(""),
                                 c->downloadLink.value_or(""), this);
    else
      view->CreateAd((*files)[0].string(), c->name.value_or(""), c->downloadLink.value_or(""), this);
    RequestVideoAd();
    OnVideoAdReady.remove(this, &VoskAds::ShowVideoAd);
    return;
  }
  // Shown when the creative is ready; a positioned request comes back unpositioned.
  OnVideoAdReady.addUnique(this, &VoskAds::ShowVideoAd);
  SharedUtils::ShowWarning_BSL("Video Ad not ready yet!");
}

// The subscription itself is the pending state, so there is no separate flag to keep in step with
// it.
bool VoskAds::videoShowPending() const { return OnVideoAdReady.contains(this, &VoskAds::ShowVideoAd); }
bool VoskAds::iconShowPending() const { return OnIconAdReady.contains(this, &VoskAds::ShowIconAd); }

// ---- scene change and DestroyAd -----------------------------------------------------------

void VoskAds::OnSceneChanged(const std::string& /*current*/, const std::string& next) {
  // This game's menu is a panel of its main scene: a pending show survives a change
  // to a scene that opens on the menu, as it would a change to a menu scene.
  if (next == "MainMenu" || (MainMenuShown && MainMenuShown())) return;
  // In any other scene the pending shows are dropped, so that a creative finishing its download
  // later does not appear there. If MainMenuShown is not set, the scene name alone decides.
  OnVideoAdReady.remove(this, &VoskAds::ShowVideoAd);
  OnIconAdReady.remove(this, &VoskAds::ShowIconAd);
}

namespace {
// Finds the views by type across the engine instead of through the stored references, so views
// that a later show replaced in its reference can be reached too. The optional `before` runs on
// each view while it still exists.
template <typename V>
void DestroyViews(eng::Engine& engine, void (*before)(V&) = nullptr) {
  for (V* view : engine.findAll<V>(false)) {
    if (before) before(*view);
    engine.destroy(&view->object());
  }
}
// Passed to DestroyViews as its `before` step. V must have `feed` and `player` members; either may
// be empty and is then skipped.
template <typename V>
void ReleaseVideo(V& view) {
  if (eng::VideoTextureFeed* feed = view.feed.get()) feed->release();
  if (eng::VideoPlayer* player = view.player.get()) player->release();
}
}  // namespace

// Removes a format's views and the textures held for them, but leaves its ready flag and rotation
// as they are, so a creative already prepared can still be shown afterwards. A type without a
// house-ad format does nothing.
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
      // Native and native video share this icon, so destroying either format drops the service's
      // hold on it for both.
      nativeIcon.reset();
      nativeAdImage.reset();
      break;
    case AdTypes::NATIVEVIDEO:
      DestroyViews<VoskAdsNativeVideo>(e, &ReleaseVideo<VoskAdsNativeVideo>);
      nativeIcon.reset();
      nativeAdImage.reset();
      break;
    case AdTypes::VIDEO:
      // Without this, a video still waiting for its file would appear after the caller had asked
      // for it to be gone.
      OnVideoAdReady.remove(this, &VoskAds::ShowVideoAd);
      DestroyViews<VoskAdsVideo>(e, &ReleaseVideo<VoskAdsVideo>);
      break;
    default:
      break;
  }
}

}  // namespace Quorlin::VoskAds
