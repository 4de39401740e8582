// Brisola against the sample backend and the recording ad SDK: the ad-identifier
// request and its reply rules, the SDK start (consent, meta-data, key by store),
// one fetch at a time with handlers subscribed once, the interstitial timer on real
// time, banner and rewarded handling, and the application pause notice.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/io/prefs.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/ads/mediation/bsl_facebook.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/kit/flow/flow_world.hpp"
#include "game/shared/shared_utils.hpp"
#include "platform/recording_ad_mediation_sdk.hpp"
#include "platform/recording_analytics_service.hpp"
#include "support/devbackend_process.hpp"

namespace {

using platform::RecordingAdMediationSdk;
using Quorlin::Brisola::Brisola;
using Quorlin::Shared::Platforms;
using Quorlin::Shared::SharedUtils;
using testing_support::DevBackendProcess;
using Lines = std::vector<std::string>;

// The text is 43 characters long, and the request test expects exactly "(43 chars)" in the
// backend's output, so a new value must keep that length or change that expectation with it.
constexpr const char* kSignature = "psdev-7f3a9c21-signature-for-testing-builds";

// The controller on its object, a recording SDK and analytics service, logs on, the
// settings' keys "asset-google"/"asset-apple", and the backend (when given) in use.
struct MediationWorld {
  flow_testing::FlowWorld w;
  RecordingAdMediationSdk* sdk = nullptr;
  Brisola* bsl = nullptr;
  // Members are initialised in this order, so the capture is already running when the constructor
  // body creates the controller, and it stops first when the world is torn down.
  eng::LogCapture log;

  explicit MediationWorld(const DevBackendProcess* backend = nullptr, bool timerOn = true) {
    // These shared values are static and outlive the world. The project id 1042 comes back as
    // ProjectId=1042 in the request line that the fetch test looks for.
    SharedUtils::EnableLogs = true;
    SharedUtils::ProjectID = 1042;
    // The address travels through the process environment, so two worlds alive at once would share
    // it. The final 1 makes setenv replace a value that is already there.
    if (backend)
      ::setenv("PERFECT_SPOT_BACKEND", backend->url().c_str(), 1);
    else
      ::unsetenv("PERFECT_SPOT_BACKEND");  // the default public address: refused, a failed fetch
    auto& s = w.bslSettings();
    s.UserSignature = kSignature;
    s.MEDKEY_Google = "asset-google";
    s.MEDKEY_Apple = "asset-apple";
    // The switch has to be in the settings before the component is created: the 45-second test
    // builds with it off and finds canShowAd true even before start().
    s.EnableTimer = timerOn;
    // The engine takes ownership through the unique_ptr and `sdk` merely observes it. The downcast
    // holds because the object just installed is the recording one.
    sdk = static_cast<RecordingAdMediationSdk*>(
        &platform::AdMediationSdk::install(*w.engine, std::make_unique<RecordingAdMediationSdk>()));
    platform::AnalyticsService::install(*w.engine, std::make_unique<platform::RecordingAnalyticsService>());
    bsl = w.engine->createObject("Brisola")->addComponent<Brisola>();
  }
  ~MediationWorld() { ::unsetenv("PERFECT_SPOT_BACKEND"); }

  // Initialize() and frames until the start-up has run (true) or 10 s passed.
  bool start() {
    bsl->Initialize();
    // Waits for the end of the fetch and for the house-ad service, not for IsInitialized, because
    // with an empty key the start-up finishes while IsInitialized stays false.
    return until([&] { return !bsl->IsFetching() && bsl->_VoskAds.get(); });
  }
  // Frames until `done`, over real time: the backend's reply takes its own time.
  bool until(const std::function<bool()>& done) {
    // A steady clock keeps the limit at 10 s even if the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      // Checked before a frame is run, so a condition that already holds costs no frame and leaves
      // the engine's time where it was.
      if (done()) return true;
      w.frames(1);
      // The pause gives the backend process real time to answer. With at least 2 ms a pass, 10 s
      // allow no more than 5000 frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last look, since the final frame before the deadline may have fulfilled the condition.
    return done();
  }
  // The layer's lines, without their prefix.
  Lines lines() const {
    Lines out;
    // rfind with position 0 can match only at the start, which makes it a prefix test. The prefix
    // "Quillary: " is 10 characters long, hence substr(10).
    for (const auto& l : log.lines())
      if (l.text.rfind("Quillary: ", 0) == 0) out.push_back(l.text.substr(10));
    return out;
  }
  // Compares whole lines, so an expected text must be complete, punctuation and the blank before
  // "!" included.
  bool logged(const std::string& line) const {
    for (const auto& l : lines())
      if (l == line) return true;
    return false;
  }
};

// ---- the request and the reply ----------------------------------------------------

TEST(BrisolaFetch, TheRequestSendsSignatureProjectAndPlatformInOrderAndTheReplyKeysStartTheSdk) {
  DevBackendProcess backend(PS_DEVBACKEND_PATH);
  ASSERT_TRUE(backend.listening()) << backend.output();
  // The backend is declared before the world and so is destroyed after it: the controller is torn
  // down while the process is still there.
  MediationWorld m(&backend);
  ASSERT_TRUE(m.start());
  // The backend prints its line after it has replied, so the line may still be on its way.
  EXPECT_TRUE(
      backend.waitForOutput("POST /bsl/fetchServerAdIds.php Signature=psdev-...(43 chars) ProjectId=1042 "
                            "Platform=Google -> 200",
                            std::chrono::seconds(5)))
      << backend.output();
  for (const char* line :
       {"Initializing Mediation!", "Fetching mediation data from server !",
        "Mediation data fetched from server !", "Initializing Analytics !", "Initializing Crosspromo!"})
    EXPECT_TRUE(m.logged(line)) << line;
  EXPECT_TRUE(m.bsl->IsInitialized);
  // The key from the reply has replaced "asset-google", which the world put into the settings.
  EXPECT_EQ(m.bsl->MED_KEY, "devbackend-google-iskey");
  EXPECT_FLOAT_EQ(m.bsl->adTimer, 25.0f) << "the Google banner record's timer";
  // The complete list is compared, so this checks the order (consent, then meta-data, then init)
  // and also that start-up loads no ad and runs no validation.
  EXPECT_EQ(m.sdk->calls,
            (Lines{"setConsent false", "setMetaData do_not_sell=true", "setMetaData is_child_directed=false",
                   "setMetaData AdColony_COPPA=false", "setMetaData AppLovin_AgeRestrictedUser=false",
                   "init devbackend-google-iskey"}));
  // Step 8: the adapters and the house-ad service, each once.
  EXPECT_NE(m.bsl->_GameAnalytics.get(), nullptr);
  EXPECT_NE(m.bsl->_EngineAnalytics.get(), nullptr);
  EXPECT_NE(m.bsl->object().getComponent<Quorlin::Brisola::BSL_Facebook>(), nullptr);
  EXPECT_FALSE(m.bsl->IsCrossPromoInitialized()) << "the house-ad catalogue has only been asked for";
}

TEST(BrisolaFetch, TheHouseAdServicePreparesTheFormatsTheMediationSettingsSwitchOn) {
  DevBackendProcess backend(PS_DEVBACKEND_PATH);
  ASSERT_TRUE(backend.listening()) << backend.output();
  MediationWorld m(&backend);
  // The world fills in just the settings' own signature. This shared one is a separate static and
  // is set before start-up creates the house-ad service.
  SharedUtils::Signature = kSignature;
  // A fresh settings object: icon and banner off, the five other formats on.
  m.w.bslSettings().enableNativeVideoAd = false;
  ASSERT_TRUE(m.start());
  auto* vosk = m.bsl->_VoskAds.get();
  // A second wait is needed because start() returns as soon as the service exists, while its
  // catalogue may still be on the way. With native video now off as well, four formats remain to
  // become ready.
  ASSERT_TRUE(m.until([&] {
    return vosk->isInterstitialAdReady && vosk->isInterstitialVideoAdReady && vosk->isVideoAdReady &&
           vosk->isNativeAdReady;
  })) << backend.output();
  EXPECT_TRUE(m.bsl->IsCrossPromoInitialized());
  EXPECT_FALSE(vosk->isIconAdReady);
  EXPECT_FALSE(vosk->isBannerAdReady);
  EXPECT_FALSE(vosk->isNativeVideoAdReady);
  // A ready flag that is false could also mean that preparation is still running. The index left
  // at -1 shows that no item was picked for the format at all.
  EXPECT_EQ(vosk->currentIcon, -1) << "a format switched off is not prepared";
  EXPECT_EQ(vosk->currentNativeVideo, -1);
}

TEST(BrisolaFetch, ARefusedOrUnreadableReplyIsLoggedAndTheSdkStartsWithTheAssetKey) {
  // "Failed: " adds 8 characters to the 2000, which gives the 2008 named in the expected log line.
  const std::string longRefusal = "Failed: " + std::string(2000, 'x');
  // Each fault is appended to the endpoint's path, as in "/bsl/fetchServerAdIds.php:status=500".
  // An empty expectedError means that the row checks no particular line, just the common results
  // in the loop.
  const struct {
    const char* name;
    std::string fault;
    std::string expectedError;  // a line of the log, or empty
  } rows[] = {
      {"invalid", "refusal=Invalid Signature", "Invalid Signature"},
      {"failed, long", "refusal=" + longRefusal,
       longRefusal.substr(0, Brisola::kLoggedReplyCap) + "... (2008 characters, cut for the log)"},
      {"no data", "refusal=No Data", "Mediation data is not available on the server for this project!"},
      {"one line", "body={\"Data\":[]}",
       "The ad identifier reply is not two lines of {\"Data\":[...]}; starting with the settings' keys"},
      {"not JSON", "body=<html>oops</html>",
       "The ad identifier reply is not two lines of {\"Data\":[...]}; starting with the settings' keys"},
      {"malformed", "malformed",
       "The ad identifier reply is not two lines of {\"Data\":[...]}; starting with the settings' keys"},
      {"HTTP error", "status=500", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    DevBackendProcess backend(PS_DEVBACKEND_PATH, {"--fault", "/bsl/fetchServerAdIds.php:" + row.fault});
    ASSERT_TRUE(backend.listening()) << backend.output();
    MediationWorld m(&backend);
    ASSERT_TRUE(m.start());
    if (!row.expectedError.empty()) EXPECT_TRUE(m.logged(row.expectedError));
    EXPECT_FALSE(m.logged("Mediation data fetched from server !"));
    // A failed fetch must not stop the start: the settings still hold the key from the asset, and
    // the SDK is started with it once.
    EXPECT_EQ(m.sdk->matching("init"), Lines{"init asset-google"});
    EXPECT_TRUE(m.bsl->IsInitialized);
    // The 60 leaves room for what follows the cut. For the long refusal that is "... (2008
    // characters, cut for the log)", 38 characters.
    for (const auto& l : m.lines()) EXPECT_LE(l.size(), Brisola::kLoggedReplyCap + 60) << "capped";
  }
}

// ---- the SDK start ---------------------------------------------------------------------

TEST(BrisolaStart, DoNotSellFollowsTheStoredConsent) {
  // The row with 2 shows that consent means exactly 1, not merely a value other than zero. An
  // absent value counts as no consent, and do_not_sell is the opposite of consent in all four
  // rows.
  const struct {
    std::optional<int> stored;
    const char* consent;
    const char* doNotSell;
  } rows[] = {
      {std::nullopt, "false", "true"}, {0, "false", "true"}, {1, "true", "false"}, {2, "false", "true"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored.value_or(-1));
    MediationWorld m;
    // Stored after the world is built and before start(), which is when the value has to be in
    // place for the SDK's consent call.
    if (row.stored) eng::Prefs::shared().setInt("ConsentGiven", *row.stored);
    ASSERT_TRUE(m.start());
    EXPECT_EQ(m.sdk->matching("setConsent"), Lines{std::string("setConsent ") + row.consent});
    EXPECT_EQ(m.sdk->matching("setMetaData do_not_sell"),
              Lines{std::string("setMetaData do_not_sell=") + row.doNotSell});
    EXPECT_EQ(m.bsl->ConsentGiven, std::string(row.consent) == "true");
  }
}

TEST(BrisolaStart, TheStoreChoosesTheKeyAndAmazonAndUdpTakeTheGoogleKey) {
  const struct {
    Platforms platform;
    const char* init;
  } rows[] = {{Platforms::Google, "init asset-google"},
              {Platforms::Amazon, "init asset-google"},
              {Platforms::UDP, "init asset-google"},
              {Platforms::Apple, "init asset-apple"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.platform));
    MediationWorld m;
    m.w.bslSettings().Platform = row.platform;
    // A distinct Amazon key makes the expectation meaningful: if the Amazon build used it, init
    // would show "asset-amazon" in place of "asset-google".
    m.w.bslSettings().MEDKEY_Amazon = "asset-amazon";
    ASSERT_TRUE(m.start());
    EXPECT_EQ(m.sdk->matching("init"), Lines{row.init});
  }
}

TEST(BrisolaStart, AnEmptyKeyAbortsTheSdkStartButTheServicesStillCome) {
  MediationWorld m;
  // The world has no backend here, so the fetch fails and no key from a reply can fill the gap.
  m.w.bslSettings().MEDKEY_Google.clear();
  // Switched on so that the empty call list below also proves that the integration check is
  // skipped when the start is aborted.
  m.w.bslSettings().Validation = true;
  int raised = 0;
  const auto id = Brisola::OnMediationInitialized.add([&] { ++raised; });
  ASSERT_TRUE(m.start());
  // The event is static and outlives this test, while the handler refers to the local counter, so
  // the handler must be removed before the counter goes away.
  Brisola::OnMediationInitialized.remove(id);
  EXPECT_TRUE(m.logged("Mediation key is empty. Aborting initialization !"));
  EXPECT_FALSE(m.bsl->IsInitialized);
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(m.sdk->calls.empty()) << "no consent, meta-data, validation or start";
  EXPECT_NE(m.bsl->_GameAnalytics.get(), nullptr);
  EXPECT_NE(m.bsl->_VoskAds.get(), nullptr);
}

TEST(BrisolaStart, TheValidationSwitchAddsTheIntegrationCheckBeforeTheStart) {
  MediationWorld m;
  m.w.bslSettings().Validation = true;
  ASSERT_TRUE(m.start());
  // Protects the next line: the size is unsigned, and subtracting 2 from a smaller one would wrap
  // round to a huge index.
  ASSERT_GE(m.sdk->calls.size(), 2u);
  EXPECT_EQ(m.sdk->calls[m.sdk->calls.size() - 2], "validateIntegration");
  EXPECT_EQ(m.sdk->calls.back(), "init asset-google");
}

TEST(BrisolaStart, OverlappingStartsFetchOnceAndARewardIsRaisedOnce) {
  // The delayed reply keeps the first fetch open long enough for the two further starts to fall
  // into it.
  DevBackendProcess backend(PS_DEVBACKEND_PATH, {"--fault", "/bsl/fetchServerAdIds.php:latency=300"});
  ASSERT_TRUE(backend.listening()) << backend.output();
  MediationWorld m(&backend);
  m.bsl->Initialize();
  m.bsl->StartMediation();  // the consent dialogue closed again while the fetch runs
  m.bsl->StartMediation();
  // Waits directly instead of through start(), which would call Initialize() a second time and
  // disturb the count.
  ASSERT_TRUE(m.until([&] { return m.bsl->IsInitialized; }));
  // Further frames give a second, wrongly queued fetch the chance to show up before the requests
  // are counted.
  m.w.frames(30);
  std::size_t requests = 0;
  // Moving `at` one past the start of a match keeps find from returning the same request again.
  for (std::size_t at = 0;
       (at = backend.output().find("POST /bsl/fetchServerAdIds.php", at)) != std::string::npos; ++at)
    ++requests;
  EXPECT_EQ(requests, 1u) << backend.output();
  EXPECT_EQ(m.sdk->count("init"), 1);
  // A later start (as for a key-less controller) fetches again but subscribes nothing twice.
  m.bsl->StartMediation();
  ASSERT_TRUE(m.until([&] { return m.sdk->count("init") == 2; }));
  int rewards = 0;
  // By now the SDK has been started twice. If the second start had subscribed the handlers again,
  // one finished video would count as two rewards.
  const auto id = Brisola::OnRewardedVideoCompleted.add([&] { ++rewards; });
  m.sdk->finishRewardedVideo();
  Brisola::OnRewardedVideoCompleted.remove(id);
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(m.logged("RewardedVideo completed."));
}

// ---- timer ----------------------------------------------------------------------------

TEST(BrisolaTimer, InterstitialsWaitForTheTimerAfterStartAndAfterEachClose) {
  MediationWorld m;  // fresh settings: the timer on at 20 s
  ASSERT_TRUE(m.start());
  m.w.engine->time().timeScale = 0.0;  // a paused game must not stretch the timer
  // 290 frames at 60 a second are about 4.8 s, well inside the 20 s wait.
  m.w.frames(5 * 60 - 10);
  EXPECT_FALSE(m.bsl->ShowInterstitial());
  EXPECT_TRUE(m.logged("Cannot show interstitial before 30 seconds !"));
  EXPECT_EQ(m.sdk->count("loadInterstitial"), 0) << "nothing is loaded during the timer";
  m.w.frames(20 * 60);  // 25 s
  // The wait is over, but no ad was requested during it. This refused call is what triggers the
  // first load.
  EXPECT_FALSE(m.bsl->ShowInterstitial()) << "nothing loaded yet";
  EXPECT_EQ(m.sdk->count("loadInterstitial"), 1);
  m.sdk->interstitialReady.raise();
  EXPECT_TRUE(m.logged("Interstitial Loaded."));
  EXPECT_TRUE(m.bsl->ShowInterstitial());
  EXPECT_EQ(m.sdk->count("showInterstitial"), 1);
  m.sdk->interstitialClosed.raise();
  EXPECT_EQ(m.sdk->count("loadInterstitial"), 2) << "the next one is prepared at once";
  // The next ad is reported ready straight away, so the refusal after 19 s can come only from the
  // timer; at 21 s the same ad may be shown.
  m.sdk->interstitialReady.raise();
  m.w.frames(19 * 60);
  EXPECT_FALSE(m.bsl->ShowInterstitial());
  m.w.frames(2 * 60);
  EXPECT_TRUE(m.bsl->ShowInterstitial());
}

TEST(BrisolaTimer, ABackendTimerOf45SecondsSwitchesTheTimerOnForLaterWaits) {
  // The reply is two JSON objects on separate lines: banner records with the timer first,
  // identifier records second.
  const std::string reply =
      "{\"Data\":[{\"Platform\":\"Google\",\"BannerSize\":4,\"BannerPosition\":2,\"AdTimer\":45.0}]}\n"
      "{\"Data\":[{\"Platform\":\"Google\",\"Network\":\"ISKey\",\"AdKey\":\"k\"}]}";
  DevBackendProcess backend(PS_DEVBACKEND_PATH, {"--fault", "/bsl/fetchServerAdIds.php:body=" + reply});
  ASSERT_TRUE(backend.listening()) << backend.output();
  MediationWorld m(&backend, false);
  ASSERT_TRUE(m.bsl->canShowAd) << "the asset's timer is off";
  ASSERT_TRUE(m.start());
  EXPECT_FLOAT_EQ(m.bsl->adTimer, 45.0f);
  m.sdk->interstitialReady.raise();
  // The new 45 s do not hold back the first interstitial, because no wait was running when they
  // arrived. They count from the close below.
  ASSERT_TRUE(m.bsl->ShowInterstitial());
  m.sdk->interstitialClosed.raise();
  m.sdk->interstitialReady.raise();
  m.w.frames(44 * 60);
  EXPECT_FALSE(m.bsl->ShowInterstitial()) << "44 s of 45";
  m.w.frames(2 * 60);
  EXPECT_TRUE(m.bsl->ShowInterstitial());
}

TEST(BrisolaTimer, WithTheTimerOffAClosedInterstitialLeavesInterstitialsAllowed) {
  MediationWorld m;
  // The world was built with the timer on, so this also shows that ResetAdTimer() looks at the
  // switch when it is called and lifts the wait already begun.
  m.w.bslSettings().EnableTimer = false;
  m.bsl->ResetAdTimer();
  EXPECT_TRUE(m.bsl->canShowAd);
  EXPECT_TRUE(Brisola::CanShowAd());
}

// ---- banner, rewarded, pause -----------------------------------------------------------

TEST(BrisolaAds, ALoadedBannerStaysHiddenUntilTheNextShow) {
  MediationWorld m;
  ASSERT_TRUE(m.start());
  // Drops the start-up calls so that the exact lists below begin with the first banner request.
  m.sdk->calls.clear();
  int loaded = 0;
  const auto id = Brisola::OnBannerAdLoaded.add([&] { ++loaded; });
  m.bsl->ShowBanner();
  EXPECT_EQ(m.sdk->calls, (Lines{"loadBanner SMART 2"})) << "no banner yet: a load, nothing shown";
  // The layer answers a finished load with a hide. The banner then waits until ShowBanner() is
  // called again, which displays it without another load.
  m.sdk->bannerLoaded.raise();
  EXPECT_EQ(m.sdk->calls, (Lines{"loadBanner SMART 2", "hideBanner"}));
  EXPECT_EQ(loaded, 1);
  m.bsl->ShowBanner();
  EXPECT_EQ(m.sdk->calls.back(), "displayBanner");
  // Hiding also requests the next banner, so the list ends with a hide followed by a new load.
  m.bsl->HideBanner();
  EXPECT_EQ(m.sdk->calls,
            (Lines{"loadBanner SMART 2", "hideBanner", "displayBanner", "hideBanner", "loadBanner SMART 2"}));
  m.sdk->bannerLoadFailed.raise("No Fill");
  Brisola::OnBannerAdLoaded.remove(id);
  for (const char* line : {"Requesting Banner.", "Banner Loaded.", "Showing Banner.", "Destroying Banner.",
                           "Banner Failed to load: No Fill"})
    EXPECT_TRUE(m.logged(line)) << line;
}

TEST(BrisolaAds, ARewardedVideoIsShownOnlyWhenTheSdkHasOne) {
  MediationWorld m;
  ASSERT_TRUE(m.start());
  m.bsl->ShowRewardedVideo();
  EXPECT_EQ(m.sdk->count("showRewardedVideo"), 0);
  // The flag is set before the event is raised, so a handler that asks the SDK gets the same
  // answer as the event carries.
  m.sdk->rewardedAvailable = true;
  m.sdk->rewardedVideoAvailabilityChanged.raise(true);
  EXPECT_TRUE(m.logged("RewardedVideo Loaded."));
  EXPECT_TRUE(m.bsl->IsRewardedVideoAvailable());
  m.bsl->ShowRewardedVideo();
  EXPECT_EQ(m.sdk->count("showRewardedVideo"), 1);
  EXPECT_TRUE(m.logged("Showing RewardedVideo."));
}

TEST(BrisolaAds, TheApplicationPauseReachesTheSdkOnlyOnceItRuns) {
  MediationWorld m;
  m.w.engine->setApplicationPaused(true);
  // Back to running before the start, so that the pause after start() is a real change and is
  // passed on.
  m.w.engine->setApplicationPaused(false);
  EXPECT_EQ(m.sdk->count("onApplicationPause"), 0) << "not initialised";
  ASSERT_TRUE(m.start());
  m.w.engine->setApplicationPaused(true);
  m.w.engine->setApplicationPaused(true);  // no change: no second notice
  m.w.engine->setApplicationPaused(false);
  EXPECT_EQ(m.sdk->matching("onApplicationPause"),
            (Lines{"onApplicationPause true", "onApplicationPause false"}));
}

}  // namespace
