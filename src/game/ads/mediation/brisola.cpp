// Brisola: creation and the interstitial timer, the start-up chain (consent, the
// ad-identifier fetch, the SDK start, analytics and house-ad services), the network
// ads and their SDK events, and the house-ad and analytics pass-throughs.
#include "game/ads/mediation/brisola.hpp"

#include <vector>

#include "engine/app/launch_options.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/prefs.hpp"
#include "engine/net/http_client.hpp"
#include "game/ads/crosspromo/vosk_ads_interstitial.hpp"
#include "game/ads/mediation/bsl_facebook.hpp"
#include "game/ads/mediation/bsl_records.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/shared/backend.hpp"
#include "game/shared/json_helper.hpp"
#include "game/shared/shared_utils.hpp"
#include "platform/ad_mediation_sdk.hpp"

namespace Quorlin::Brisola {

using Shared::AdTypes;
using Shared::Platforms;
using Shared::SharedUtils;

namespace {

// Runs the advertising controller, a single instance that survives scene loads. Initialize adds
// the consent component, StartMediation fetches the ad identifiers, and InitializeMediation then
// starts the SDK, the analytics components and the house-ad service. SDK events come back through
// subscribed handlers, which keep the loaded flags that the banner and interstitial methods test.
// Network and house interstitials share one gate, canShowAd, which a real-time routine reopens
// after a gap. House-ad calls go on to the VoskAds component, and analytics calls to both
// analytics components.
platform::AdBannerSize sdkBannerSize(BannerSizes size) {
  switch (size) {
    case BannerSizes::LARGE:
      return platform::AdBannerSize::Large;
    case BannerSizes::RECTANGLE:
      return platform::AdBannerSize::Rectangle;
    case BannerSizes::BANNER:
      return platform::AdBannerSize::Banner;
    case BannerSizes::SMART:
      return platform::AdBannerSize::Smart;
  }
  // Reached only by a value outside the four named sizes.
  return platform::AdBannerSize::Smart;
}

// A refused reply may be a whole error page: the log gets its start and its length.
std::string capped(const std::string& body) {
  // A body of exactly kLoggedReplyCap characters is still logged whole; only a longer one is cut
  // and has its full length added.
  if (body.size() <= Brisola::kLoggedReplyCap) return body;
  return body.substr(0, Brisola::kLoggedReplyCap) + "... (" + std::to_string(body.size()) +
         " characters, cut for the log)";
}

}  // namespace

// ---- creation and timer ----------------------------------------------------------

void Brisola::onCreated() {
  // Keeps one controller. A second one destroys its own scene object and returns before it touches
  // instance_, the timer or the pause event. An old instance already marked as destroyed does not
  // count as living, so a new one may take its place.
  if (Brisola* living = instance_.get(); living && living != this && !living->isDestroyed()) {
    engine().destroy(&object());
    return;
  }
  instance_ = eng::Ref<Brisola>(this);
  adTimer = BSLSettings::GetAdTimer();
  if (BSLSettings::IsAdTimerEnabled()) {
    // The gate starts closed, so the first interstitial also has to wait for the full gap.
    canShowAd = false;
    // Routines only run on active objects: an inactive controller starts its
    // timer when it is first enabled instead of refusing interstitials for good.
    if (object().activeInHierarchy())
      startRoutine(AdTimerRoutine());
    else
      timerPending_ = true;
  } else {
    canShowAd = true;
  }
  // The loaded flags, the timer and the service components live on this object, so it has to
  // outlast the scene that created it.
  engine().keepAcrossLoads(&object());
  // The callback holds a Ref and tests it on each event, and the subscription is kept so that
  // onDestroyed can remove it.
  pauseSubscription_ = engine().onApplicationPause.add([self = eng::Ref<Brisola>(this)](bool paused) {
    if (Brisola* b = self.get()) b->OnApplicationPause(paused);
  });
}

// Starts the timer that onCreated put off. The flag is cleared first, so disabling and enabling
// the object again does not start a second one.
void Brisola::onEnabled() {
  if (!timerPending_) return;
  timerPending_ = false;
  startRoutine(AdTimerRoutine());
}

// A duplicate turned away in onCreated has no subscription and is not instance_, so both tests
// leave the living controller's state alone.
void Brisola::onDestroyed() {
  if (pauseSubscription_) engine().onApplicationPause.remove(pauseSubscription_);
  if (instance_.get() == this) instance_.reset();
}

// Opens the gate once and ends. After that canShowAd stays true until ResetAdTimer closes it
// again.
eng::Routine Brisola::AdTimerRoutine() {
  // Real time: the pause time scale must not stretch the gap between interstitials.
  co_await eng::WaitReal{adTimer};
  canShowAd = true;
}

// Called when a network interstitial closes, so the gap is counted from the end of an ad and not
// from its start. With the timer switched off in the settings the gate simply stays open.
void Brisola::ResetAdTimer() {
  if (BSLSettings::IsAdTimerEnabled()) {
    canShowAd = false;
    startRoutine(AdTimerRoutine());
  } else {
    canShowAd = true;
  }
}

// Also false while no controller exists.
bool Brisola::CanShowAd() {
  Brisola* b = Instance();
  return b && b->canShowAd;
}

// Pauses before start-up are not passed on, as the SDK has not been given its key yet.
void Brisola::OnApplicationPause(bool paused) {
  if (IsInitialized) sdk().onApplicationPause(paused);
}

platform::AdMediationSdk& Brisola::sdk() { return platform::AdMediationSdk::of(engine()); }

// ---- start-up ------------------------------------------------------------------------

void Brisola::Initialize() {
  // The consent component marks that start-up has begun. AdsManager calls this for each request it
  // refuses until IsInitialized is true, and only the first call may go further.
  if (object().getComponent<BSL_PrivacyConsent>()) return;
  auto* privacy = object().addComponent<BSL_PrivacyConsent>();
  // Set before InitializePrivacy runs, so a consent call made during it already finds the
  // component.
  _Privacy = eng::Ref<BSL_PrivacyConsent>(privacy);
  privacy->InitializePrivacy();
}

void Brisola::StartMediation() {
  // Each close of the consent dialogue may ask again: one fetch at a time, so one
  // SDK start and one set of handlers come of it.
  if (fetching_) return;
  SharedUtils::ShowMessage_BSL("Initializing Mediation!");
  // Set before the routine starts, because the routine clears it at its end. Offline the routine
  // never waits, so setting the flag afterwards could leave it true and block each later fetch.
  fetching_ = true;
  startRoutine(FetchMediationData());
}

// Only a stored 1 counts as consent; a missing entry reads as 0 and so as no consent.
void Brisola::SetGDPRConsent() { ConsentGiven = eng::Prefs::shared().getInt("ConsentGiven", 0) == 1; }

void Brisola::ShowConsentDialogue() {
  if (auto* p = _Privacy.get()) p->ShowConsent();
}

void Brisola::HideConsentDialogue() {
  if (auto* p = _Privacy.get()) p->HideConsent();
}

// Each path ends in InitializeMediation: offline, failed request, refused reply or good reply.
// Only a reply with both arrays readable changes the settings; otherwise the keys already in them
// are used.
eng::Routine Brisola::FetchMediationData() {
  SharedUtils::ShowMessage_BSL("Fetching mediation data from server !");
  const BSLSettings& settings = BSLSettings::Instance();
  if (eng::LaunchOptions::current().offline) {
    // An offline run sends nothing: as after a failed request, the asset's keys serve.
    SharedUtils::ShowMessage_BSL("Offline: the ad identifiers were not requested");
  } else {
    Shared::Backend::RequestValues values;
    values.signature = settings.UserSignature.value_or("");
    values.projectId = SharedUtils::ProjectID;
    values.platform = settings.Platform;
    const auto& endpoint = Shared::Backend::kFetchServerAdIds;
    auto request = eng::HttpClient::of(engine()).post(Shared::Backend::Url(endpoint.path),
                                                      Shared::Backend::FormFor(endpoint, values));
    co_await *request;
    if (!request->succeeded()) {
      SharedUtils::ShowError_BSL(request->error());
    } else {
      const std::string& body = request->text();
      // A request can succeed and still carry a refusal in its text, so these words are looked for
      // before the body is parsed as rows.
      if (body.find("Failed") != std::string::npos || body.find("Invalid") != std::string::npos) {
        SharedUtils::ShowError_BSL(capped(body));
      } else if (body.find("No Data") != std::string::npos) {
        SharedUtils::ShowError_BSL("Mediation data is not available on the server for this project!");
      } else {
        // For a body "A\nB\nC", first is "A", second is "B\nC" and secondLine is "B"; anything
        // after the second line is ignored. With no line break, cut is npos, first is the whole
        // body and ids stays empty, so the reply is refused below.
        const std::size_t cut = body.find('\n');
        const std::string first = body.substr(0, cut);
        const std::string second = cut == std::string::npos ? std::string() : body.substr(cut + 1);
        const std::string secondLine = second.substr(0, second.find('\n'));
        auto banners = JsonHelper::ReadRows<BannerData>(first, "ad identifier reply line 1");
        auto ids = cut == std::string::npos
                       ? std::nullopt
                       : JsonHelper::ReadRows<AdIdData>(secondLine, "ad identifier reply line 2");
        if (!banners || !ids) {
          // Both arrays or neither: half a reply would empty the keys the asset holds.
          SharedUtils::ShowError_BSL(
              "The ad identifier reply is not two lines of {\"Data\":[...]}; starting with the settings' "
              "keys");
        } else {
          BSLSettings::Instance().SetMediationDataFromServer(*banners, *ids);
          // adTimer is a copy taken in onCreated, so it is read again in case the settings now
          // hold another gap.
          adTimer = BSLSettings::GetAdTimer();
          SharedUtils::ShowMessage_BSL("Mediation data fetched from server !");
        }
      }
    }
  }
  // Cleared before the start, so a later close of the consent dialogue can fetch again.
  // InitializeMediation can therefore run more than once: it passes consent and key to the SDK
  // each time, but adds a component only where it is absent.
  fetching_ = false;
  InitializeMediation();
}

void Brisola::InitializeMediation() {
  switch (BSLSettings::GetPlatform()) {
    case Platforms::Google:
    case Platforms::Amazon:
    case Platforms::UDP:
      MED_KEY = BSLSettings::GetMediationKey_Google();
      break;
    case Platforms::Apple:
      MED_KEY = BSLSettings::GetMediationKey_Apple();
      break;
  }
  // Without a key the SDK is not started and IsInitialized stays false, so AdsManager's guards
  // keep refusing. The analytics and house-ad components below are still added.
  if (MED_KEY.empty()) {
    IsInitialized = false;
    SharedUtils::ShowError_BSL("Mediation key is empty. Aborting initialization !");
  } else {
    IsInitialized = true;
    // On a first start, listeners run before the SDK has its key and before the analytics and
    // house-ad components exist, so they cannot count on any of these yet.
    OnMediationInitialized.raise();
    platform::AdMediationSdk& s = sdk();
    // Consent is read afresh from the preferences, so a changed choice takes effect on a repeated
    // start. It goes to the SDK together with the metadata before init.
    SetGDPRConsent();
    s.setConsent(ConsentGiven);
    // The opposite of consent: with consent given the value is "false", without it "true".
    s.setMetaData("do_not_sell", ConsentGiven ? "false" : "true");
    s.setMetaData("is_child_directed", "false");
    s.setMetaData("AdColony_COPPA", "false");
    s.setMetaData("AppLovin_AgeRestrictedUser", "false");
    if (BSLSettings::GetValidation()) s.validateIntegration();
    s.init(MED_KEY);
    SubscribeSdkHandlers(s);
  }

  SharedUtils::ShowMessage_BSL("Initializing Analytics !");
  // The component's presence is the test, so a repeated start neither adds a second one nor
  // initialises analytics twice.
  if (!object().getComponent<BSL_GameAnalytics>()) {
    auto* ga = object().addComponent<BSL_GameAnalytics>();
    _GameAnalytics = eng::Ref<BSL_GameAnalytics>(ga);
    ga->InitializeAnalytics();
  }
  if (!object().getComponent<BSL_EngineAnalytics>())
    _EngineAnalytics = eng::Ref<BSL_EngineAnalytics>(object().addComponent<BSL_EngineAnalytics>());
  if (!object().getComponent<BSL_Facebook>()) object().addComponent<BSL_Facebook>();

  if (!object().getComponent<VoskAds::VoskAds>()) {
    SharedUtils::ShowMessage_BSL("Initializing Crosspromo!");
    auto* vosk = object().addComponent<VoskAds::VoskAds>();
    // Set before Initialize, so the service already has its format switches and its receiver for
    // reports while it starts.
    vosk->controller = &link_;
    _VoskAds = eng::Ref<VoskAds::VoskAds>(vosk);
    vosk->Initialize();
  }
}

void Brisola::SubscribeSdkHandlers(platform::AdMediationSdk& s) {
  // Once per SDK: a second start must not double every event (a double reward).
  if (subscribedSdk_ == &s) return;
  subscribedSdk_ = &s;
  // onDestroyed does not remove these handlers, so each one goes through the Ref and does nothing
  // once the controller is gone.
  const eng::Ref<Brisola> self(this);
  s.bannerLoaded.add([self] {
    if (Brisola* b = self.get()) b->BannerLoaded();
  });
  s.bannerLoadFailed.add([self](std::string e) {
    if (Brisola* b = self.get()) b->BannerLoadFailed(e);
  });
  s.interstitialReady.add([self] {
    if (Brisola* b = self.get()) b->InterstitialReady();
  });
  s.interstitialClosed.add([self] {
    if (Brisola* b = self.get()) b->InterstitialClosed();
  });
  s.rewardedVideoAvailabilityChanged.add([self](bool a) {
    if (Brisola* b = self.get()) b->RewardedVideoAvailabilityChanged(a);
  });
  s.rewardedVideoRewarded.add([self](std::string p) {
    if (Brisola* b = self.get()) b->RewardedVideoRewarded(p);
  });
  s.rewardedVideoClosed.add([self] {
    if (Brisola* b = self.get()) b->RewardedVideoClosed();
  });
}

// ---- network ads ---------------------------------------------------------------------

void Brisola::RequestBanner() {
  // Lowered before the load, so no caller takes the old banner for the new one; BannerLoaded
  // raises it again.
  isBannerLoaded = false;
  SharedUtils::ShowMessage_BSL("Requesting Banner.");
  sdk().loadBanner(sdkBannerSize(BSLSettings::GetBannerSize()), BSLSettings::GetBannerPosition());
}

// More than a query: a false answer has also started a load.
bool Brisola::IsBannerAvailable() {
  if (isBannerLoaded) return true;
  RequestBanner();
  return false;
}

// With no banner loaded this call only requests one. BannerLoaded then keeps the new banner
// hidden, so it takes another ShowBanner to put it on screen.
void Brisola::ShowBanner() {
  if (isBannerLoaded) {
    SharedUtils::ShowMessage_BSL("Showing Banner.");
    sdk().displayBanner();
  } else {
    RequestBanner();
  }
}

// Hiding also gives up the loaded banner. RequestBanner clears the flag, so a ShowBanner that
// follows at once shows nothing until the new load has reported.
void Brisola::HideBanner() {
  SharedUtils::ShowMessage_BSL("Destroying Banner.");
  sdk().hideBanner();
  RequestBanner();
}

void Brisola::RequestInterstitial() {
  isInterstitialLoaded = false;
  SharedUtils::ShowMessage_BSL("Requesting Interstitial.");
  sdk().loadInterstitial();
}

// As with the banner, a false answer has also started a load.
bool Brisola::IsInterstitialAvailable() {
  if (isInterstitialLoaded) return true;
  RequestInterstitial();
  return false;
}

// True means that the SDK was told to show a loaded ad. The gate is tested first, so a call inside
// the gap does not request a load either.
bool Brisola::ShowInterstitial() {
  if (!canShowAd) {
    SharedUtils::ShowMessage_BSL("Cannot show interstitial before 30 seconds !");
    return false;
  }
  if (isInterstitialLoaded) {
    SharedUtils::ShowMessage_BSL("Showing Interstitial.");
    // isInterstitialLoaded stays true while the ad is up; InterstitialClosed lowers it through
    // RequestInterstitial.
    sdk().showInterstitial();
    return true;
  }
  RequestInterstitial();
  return false;
}

// Asks the SDK each time, as no loaded flag is kept for rewarded videos.
bool Brisola::IsRewardedVideoAvailable() { return sdk().isRewardedVideoAvailable(); }

void Brisola::ShowRewardedVideo() {
  if (!sdk().isRewardedVideoAvailable()) return;
  SharedUtils::ShowMessage_BSL("Showing RewardedVideo.");
  sdk().showRewardedVideo();
}

void Brisola::BannerLoaded() {
  SharedUtils::ShowMessage_BSL("Banner Loaded.");
  isBannerLoaded = true;
  sdk().hideBanner();  // a fresh banner waits for the next ShowBanner()
  OnBannerAdLoaded.raise();
}

// isBannerLoaded is still false from the request, so the next ShowBanner tries again; there is no
// retry here.
void Brisola::BannerLoadFailed(const std::string& error) {
  SharedUtils::ShowMessage_BSL("Banner Failed to load: " + error);
}

void Brisola::InterstitialReady() {
  SharedUtils::ShowMessage_BSL("Interstitial Loaded.");
  isInterstitialLoaded = true;
}

// Closes the gate for the next gap and uses that time to load the following interstitial.
void Brisola::InterstitialClosed() {
  ResetAdTimer();
  RequestInterstitial();
}

void Brisola::RewardedVideoAvailabilityChanged(bool) {
  SharedUtils::ShowMessage_BSL("RewardedVideo Loaded.");
}

// Raised apart from the close event, so code that grants a reward must listen to this one: a
// closed video alone does not prove that a reward was earned.
void Brisola::RewardedVideoRewarded(const std::string&) {
  SharedUtils::ShowMessage_BSL("RewardedVideo completed.");
  OnRewardedVideoCompleted.raise();
}

void Brisola::RewardedVideoClosed() { OnRewardedVideoClosed.raise(); }

// ---- house ads -------------------------------------------------------------------------

VoskAds::VoskAds* Brisola::service() { return _VoskAds.get(); }

// The house-ad format switches come from the mediation settings.
bool Brisola::Link::EnableIconAd() const { return BSLSettings::EnableIconAd(); }
bool Brisola::Link::EnableBannerAd() const { return BSLSettings::EnableBannerAd(); }
bool Brisola::Link::EnableInterstitialAd() const { return BSLSettings::EnableInterstitialAd(); }
bool Brisola::Link::EnableIntersitialVideoAd() const { return BSLSettings::EnableIntersitialVideoAd(); }
bool Brisola::Link::EnableVideoAd() const { return BSLSettings::EnableVideoAd(); }
bool Brisola::Link::EnableNativeAd() const { return BSLSettings::EnableNativeAd(); }
bool Brisola::Link::EnableNativeVideoAd() const { return BSLSettings::EnableNativeVideoAd(); }

// Also false while the service does not exist.
bool Brisola::IsCrossPromoInitialized() {
  VoskAds::VoskAds* v = service();
  return v && v->isInitialized;
}

// The service exists once IsInitialized is true, which the facade checks first; a
// call before that finds no service and does nothing.
void Brisola::ShowCrosspromoIcon() {
  if (auto* v = service()) v->ShowIconAd();
}
void Brisola::HideCrosspromoIcon() { DestroyCrossPromo(AdTypes::ICON); }
void Brisola::ShowCrosspromoBanner() {
  if (auto* v = service()) v->ShowBannerAd();
}
void Brisola::HideCrosspromoBanner() { DestroyCrossPromo(AdTypes::BANNER); }

// The service's own answer is not the test: its still interstitial answers false
// even when it showed, and a creative whose file has vanished shows nothing while
// the format still reads ready. What counts is whether a view is up afterwards.
bool Brisola::ShowCrosspromoInterstitial() {
  if (!canShowAd) {
    SharedUtils::ShowMessage_BSL("Cannot show crosspromo interstitial before 30 seconds !");
    return false;
  }
  VoskAds::VoskAds* v = service();
  if (!v || !v->isInterstitialAdReady) return false;
  // The pointers are only compared. Nothing before and a view A afterwards gives true; A both
  // times means the old view is still up and nothing new appeared, so the answer is false, as it
  // is when no view is left.
  const VoskAds::VoskAdsInterstitial* before = v->interstitialAdView.get();
  v->ShowInterstitialAd();
  const VoskAds::VoskAdsInterstitial* after = v->interstitialAdView.get();
  return after && after != before;
}

bool Brisola::ShowCrosspromoInterstitialVideo() {
  if (!canShowAd) {
    SharedUtils::ShowMessage_BSL("Cannot show crosspromo interstitial before 30 seconds !");
    return false;
  }
  VoskAds::VoskAds* v = service();
  if (!v || !v->isInterstitialVideoAdReady) return false;
  // For the video the service's own answer is used, unlike for the still image above.
  return v->ShowInterstitialVideoAd();
}

void Brisola::ShowCrosspromoVideo() {
  if (auto* v = service()) v->ShowVideoAd();
}
void Brisola::ShowCrosspromoVideoWithPosition(float PosX, float PosY) {
  if (auto* v = service()) v->ShowVideoWithPosition(PosX, PosY);
}
void Brisola::HideCrosspromoVideo() { DestroyCrossPromo(AdTypes::VIDEO); }

// True means that the format was ready and the service was asked, not that a panel is known to be
// on screen.
bool Brisola::ShowCrosspromoNativeAd() {
  VoskAds::VoskAds* v = service();
  if (!v || !v->isNativeAdReady) return false;
  v->ShowNativeAd();
  return true;
}

bool Brisola::ShowCrosspromoNativeAdWithPosition(float PosX, float PosY) {
  VoskAds::VoskAds* v = service();
  if (!v || !v->isNativeAdReady) return false;
  v->ShowNativeAdWithPosition(PosX, PosY);
  return true;
}

// AdsManager shows the still native panel when this returns false, so false has to mean that
// nothing was asked of the service.
bool Brisola::ShowCrosspromoNativeVideoAd() {
  VoskAds::VoskAds* v = service();
  if (!v || !v->isNativeVideoAdReady) return false;
  v->ShowNativeVideoAd();
  return true;
}

bool Brisola::ShowCrosspromoNativeVideoAdWithPosition(float PosX, float PosY) {
  VoskAds::VoskAds* v = service();
  if (!v || !v->isNativeVideoAdReady) return false;
  // The service has no positioned native video: the still panel takes the position.
  v->ShowNativeAdWithPosition(PosX, PosY);
  return true;
}

void Brisola::HideCrosspromoNativeAd() { DestroyCrossPromo(AdTypes::NATIVE); }
void Brisola::HideCrosspromoNativeVideoAd() { DestroyCrossPromo(AdTypes::NATIVEVIDEO); }

// The hide calls all end here, so hiding a house ad asks the service to destroy it; without a
// service nothing happens.
void Brisola::DestroyCrossPromo(AdTypes adtype) {
  if (auto* v = service()) v->DestroyAd(adtype);
}

// ---- analytics pass-through ----------------------------------------------------------

void Brisola::SceneLoadEvent(const std::string& LevelName) {
  // Each analytics component is tested on its own, so one can report without the other. Before
  // InitializeMediation has added them the event is dropped.
  if (auto* ga = _GameAnalytics.get()) ga->SceneLoadEvent(LevelName);
  if (auto* ea = _EngineAnalytics.get()) ea->SceneLoadEvent(LevelName);
}

void Brisola::SceneLoadEvent(const std::string& LevelName, std::int32_t LevelIndex) {
  if (auto* ga = _GameAnalytics.get()) ga->SceneLoadEvent(LevelName, LevelIndex);
  if (auto* ea = _EngineAnalytics.get()) ea->SceneLoadEvent(LevelName, LevelIndex);
}

void Brisola::LevelStartEvent(std::int32_t LevelIndex) {
  // Converted once for both components as plain decimal text, so level 7 is sent as "7".
  const std::string level = std::to_string(LevelIndex);
  if (auto* ga = _GameAnalytics.get()) ga->LevelStartEvent(level);
  if (auto* ea = _EngineAnalytics.get()) ea->LevelStartEvent(level);
}

void Brisola::LevelWinEvent(std::int32_t LevelIndex) {
  const std::string level = std::to_string(LevelIndex);
  if (auto* ga = _GameAnalytics.get()) ga->LevelWinEvent(level);
  if (auto* ea = _EngineAnalytics.get()) ea->LevelWinEvent(level);
}

void Brisola::LevelFailedEvent(std::int32_t LevelIndex) {
  const std::string level = std::to_string(LevelIndex);
  if (auto* ga = _GameAnalytics.get()) ga->LevelFailedEvent(level);
  if (auto* ea = _EngineAnalytics.get()) ea->LevelFailedEvent(level);
}

// Takes the same pair that VoskAdsView reports: the ad format and the promoted game's name.
void Brisola::CrossPromoAdDisplayed(AdTypes adType, const std::string& ApplicationName) {
  if (auto* ga = _GameAnalytics.get()) ga->CrossPromoAdDisplayed(adType, ApplicationName);
  if (auto* ea = _EngineAnalytics.get()) ea->CrossPromoAdDisplayed(adType, ApplicationName);
}

void Brisola::CrossPromoAdClicked(AdTypes adType, const std::string& ApplicationName) {
  if (auto* ga = _GameAnalytics.get()) ga->CrossPromoAdClicked(adType, ApplicationName);
  if (auto* ea = _EngineAnalytics.get()) ea->CrossPromoAdClicked(adType, ApplicationName);
}

}  // namespace Quorlin::Brisola
