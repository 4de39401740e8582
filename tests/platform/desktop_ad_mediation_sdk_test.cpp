// Ad mediation SDK on desktop: loads answer once after their real-time delay (or
// fail by the switches), the banner strip shows only on request at its edge, the
// interstitial closes through its button, the rewarded video counts down, rewards
// once and closes, a pause holds it, and every other call is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/asset_overrides.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"
#include "platform/desktop_ad_mediation_sdk.hpp"
#include "platform/recording_ad_mediation_sdk.hpp"

namespace {

using platform::AdBannerSize;
using platform::AdMediationSdk;
using platform::AdSdkSettings;
using platform::DesktopAdMediationSdk;

struct DesktopAdSdkTest : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    engine.registerScene("Main", [](eng::Engine&, eng::Scene&) { return true; });
    ASSERT_TRUE(engine.loadSceneNow("Main"));
    sdk = &install(AdSdkSettings{});
    record(*sdk);
  }

  // Ownership passes to install as a unique_ptr and the caller gets a plain reference. The
  // fixture's sdk pointer is not updated, so a test that installs another SDK must use the
  // returned one.
  DesktopAdMediationSdk& install(AdSdkSettings settings) {
    return static_cast<DesktopAdMediationSdk&>(
        AdMediationSdk::install(engine, std::make_unique<DesktopAdMediationSdk>(engine, settings)));
  }
  // Every event as a line, with the frame it arrived on.
  void record(AdMediationSdk& s) {
    // Each call adds handlers, so recording the same SDK twice would double its lines.
    s.bannerLoaded.add([this] { events.push_back("bannerLoaded"); });
    s.bannerLoadFailed.add([this](std::string e) { events.push_back("bannerLoadFailed " + e); });
    s.interstitialReady.add([this] { events.push_back("interstitialReady"); });
    s.interstitialLoadFailed.add([this](std::string e) { events.push_back("interstitialLoadFailed " + e); });
    s.interstitialClosed.add([this] { events.push_back("interstitialClosed"); });
    s.rewardedVideoAvailabilityChanged.add(
        [this](bool a) { events.push_back(std::string("rewardedAvailable ") + (a ? "true" : "false")); });
    s.rewardedVideoRewarded.add([this](std::string p) { events.push_back("rewarded " + p); });
    s.rewardedVideoClosed.add([this] { events.push_back("rewardedClosed"); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
  }
  std::vector<std::string> take() { return std::exchange(events, {}); }
  // A null object gives an empty list, so check the object or the list before indexing.
  static std::vector<std::string> texts(eng::SceneObject* o) {
    std::vector<std::string> out;
    if (o)
      for (auto* t : o->getComponentsInChildren<eng::Text>()) out.push_back(t->text);
    return out;
  }
  // Clicks the first button whose text equals the label exactly. Returns false for a null object
  // or when no button matches, so callers assert the result.
  static bool click(eng::SceneObject* o, const std::string& label) {
    if (!o) return false;
    for (auto* b : o->getComponentsInChildren<eng::Button>()) {
      auto* t = b->object().getComponentInChildren<eng::Text>();
      if (t && t->text == label) {
        b->click();
        return true;
      }
    }
    return false;
  }

  eng::Engine engine;
  eng::LogCapture capture;
  DesktopAdMediationSdk* sdk = nullptr;
  std::vector<std::string> events;
};

TEST_F(DesktopAdSdkTest, TheDesktopStandInIsWhatAnEngineGetsByDefault) {
  eng::Engine other;
  // The pointer form of dynamic_cast gives null on another type, and nothing was installed on this
  // engine beforehand.
  EXPECT_NE(dynamic_cast<DesktopAdMediationSdk*>(&AdMediationSdk::of(other)), nullptr);
}

TEST_F(DesktopAdSdkTest, ABannerLoadsOnceAfterItsDelayAndIsShownOnlyOnRequestAtItsEdge) {
  sdk->loadBanner(AdBannerSize::Banner, platform::kAdBannerTop);
  EXPECT_TRUE(take().empty()) << "never from within the call";
  frames(25);  // 0.42 s of the 0.5 s delay
  EXPECT_TRUE(take().empty());
  // 35 frames in all, about 0.58 s, which is past the delay.
  frames(10);
  EXPECT_EQ(take(), std::vector<std::string>{"bannerLoaded"});
  frames(120);
  EXPECT_TRUE(take().empty()) << "one load, one event";
  EXPECT_EQ(sdk->banner(), nullptr) << "loaded, not displayed";

  sdk->displayBanner();
  eng::SceneObject* strip = sdk->banner();
  ASSERT_NE(strip, nullptr);
  const auto* rect = strip->getComponent<eng::UiLayout>();
  // Anchors run downwards: y is 0 at the top edge and 1 at the bottom.
  EXPECT_EQ(rect->anchorMin.y, 0.0f) << "top edge";
  // Three times 320 by 50 in each direction.
  EXPECT_EQ(rect->size, glm::vec2(960.0f, 150.0f));
  ASSERT_FALSE(texts(strip).empty());
  EXPECT_NE(texts(strip)[0].find("Test Ad"), std::string::npos);

  // Hiding keeps the loaded banner, so it can be displayed again without another load.
  sdk->hideBanner();
  EXPECT_EQ(sdk->banner(), nullptr);
  sdk->displayBanner();
  EXPECT_NE(sdk->banner(), nullptr) << "the loaded banner shows again";

  // A new load hides the strip until it has loaded and is displayed again, now at the bottom.
  sdk->loadBanner(AdBannerSize::Smart, platform::kAdBannerBottom);
  EXPECT_EQ(sdk->banner(), nullptr);
  sdk->displayBanner();
  EXPECT_EQ(sdk->banner(), nullptr) << "nothing loaded to display";
  frames(40);
  sdk->displayBanner();
  ASSERT_NE(sdk->banner(), nullptr);
  EXPECT_EQ(sdk->banner()->getComponent<eng::UiLayout>()->anchorMin, glm::vec2(0.0f, 1.0f))
      << "bottom, full width";
}

TEST_F(DesktopAdSdkTest, TheSwitchesMakeEveryLoadFailOrFindNothing) {
  const struct {
    // Written in the order delay, NoFill, LoadErrors, so the first row fails with "No Fill" after
    // 0.1 s.
    AdSdkSettings settings;
    const char* error;
  } rows[] = {{{0.1f, true, false}, "No Fill"},
              {{0.1f, false, true}, "Load error (test switch AdSdkSettings.LoadErrors)"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.error);
    DesktopAdMediationSdk& s = install(row.settings);
    record(s);
    s.init("key");
    s.loadBanner(AdBannerSize::Smart, 2);
    s.loadInterstitial();
    // About 0.33 s, well past the 0.1 s delay of these rows.
    frames(20);
    // Failures arrive in the order of the loads. The exact match also shows that init raised no
    // availability event, so a rewarded video that does not load stays silent.
    EXPECT_EQ(take(), (std::vector<std::string>{"bannerLoadFailed " + std::string(row.error),
                                                "interstitialLoadFailed " + std::string(row.error)}));
    EXPECT_FALSE(s.isRewardedVideoAvailable());
    // After a failed load, asking to show must leave nothing on screen.
    s.showInterstitial();
    s.displayBanner();
    frames(5);
    EXPECT_EQ(s.interstitial(), nullptr);
    EXPECT_EQ(s.banner(), nullptr);
  }
}

TEST_F(DesktopAdSdkTest, TheSwitchesComeFromTheCommandLineWithoutAnAsset) {
  eng::AssetOverrides::set("AdSdkSettings", "NoFill", "true");
  eng::AssetOverrides::set("AdSdkSettings", "LoadDelaySeconds", "2.5");
  const AdSdkSettings s = AdSdkSettings::load();
  // Overrides are static and would reach later tests. The settings are already held in s, so
  // clearing them here does not change the checks.
  eng::AssetOverrides::clear();
  EXPECT_TRUE(s.NoFill);
  // Not overridden, so it keeps its default.
  EXPECT_FALSE(s.LoadErrors);
  EXPECT_FLOAT_EQ(s.LoadDelaySeconds, 2.5f);
}

TEST_F(DesktopAdSdkTest, AnInterstitialShowsATestPanelWhoseCloseButtonRaisesClosedOnce) {
  // Asking before a load is ignored and is not remembered for later.
  sdk->showInterstitial();
  EXPECT_EQ(sdk->interstitial(), nullptr) << "nothing loaded";
  sdk->loadInterstitial();
  frames(40);
  EXPECT_EQ(take(), std::vector<std::string>{"interstitialReady"});
  sdk->showInterstitial();
  eng::SceneObject* panel = sdk->interstitial();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(texts(panel)[0], "Test Ad");
  // 5 s, the length of a rewarded countdown: an interstitial does not close by itself.
  frames(300);
  EXPECT_TRUE(take().empty()) << "stays until closed";
  ASSERT_TRUE(click(panel, "Close"));
  EXPECT_TRUE(take().empty()) << "raised on the next frame";
  frames(2);
  EXPECT_EQ(take(), std::vector<std::string>{"interstitialClosed"});
  EXPECT_EQ(sdk->interstitial(), nullptr);
  sdk->showInterstitial();
  // Showing uses up the load, so another needs a new loadInterstitial.
  EXPECT_EQ(sdk->interstitial(), nullptr) << "one show per load";
}

TEST_F(DesktopAdSdkTest, ARewardedVideoCountsDownFiveSecondsThenRewardsOnceAndCloses) {
  // Starts loading the first rewarded video, for which the tests make no separate load call.
  sdk->init("key");
  EXPECT_FALSE(sdk->isRewardedVideoAvailable());
  frames(40);
  EXPECT_EQ(take(), std::vector<std::string>{"rewardedAvailable true"});
  ASSERT_TRUE(sdk->isRewardedVideoAvailable());
  sdk->showRewardedVideo();
  ASSERT_NE(sdk->rewardedVideo(), nullptr);
  // The change of availability is delivered on the frame after the show, not inside the call.
  frames(1);
  EXPECT_EQ(take(), std::vector<std::string>{"rewardedAvailable false"});
  const auto shown = texts(sdk->rewardedVideo());
  // The remaining time is rounded up: after one frame about 4.98 s are left and the label says 5.
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Reward in 5 s"), shown.end());
  // 241 frames since the show, about 4.02 s, leave 0.98 s, shown as 1.
  frames(60 * 4);
  EXPECT_TRUE(take().empty()) << "4 s: still counting";
  const auto later = texts(sdk->rewardedVideo());
  EXPECT_NE(std::find(later.begin(), later.end(), "Reward in 1 s"), later.end());
  // Brings the total to 304 frames, about 5.07 s, just past the end of the countdown.
  frames(63);
  // The reward comes before the close, so a listener to the close already knows whether one was
  // earned.
  EXPECT_EQ(take(), (std::vector<std::string>{"rewarded DefaultRewardedVideo", "rewardedClosed"}));
  EXPECT_EQ(sdk->rewardedVideo(), nullptr);
  frames(40);
  EXPECT_EQ(take(), std::vector<std::string>{"rewardedAvailable true"}) << "the next video loads";
}

TEST_F(DesktopAdSdkTest, ARewardedVideoClosedEarlyGivesNoRewardAndAPauseHoldsTheCountdown) {
  sdk->init("key");
  frames(40);
  sdk->showRewardedVideo();
  frames(60);
  sdk->onApplicationPause(true);
  // 10 s would run far past the 5 s countdown if the pause did not hold it.
  frames(60 * 10);
  // Drops the availability lines so that the last check sees the close alone.
  take();
  ASSERT_NE(sdk->rewardedVideo(), nullptr) << "paused: the countdown waits";
  sdk->onApplicationPause(false);
  // Adds a second to the one before the pause, about 2 s of 5, so Close comes well before the
  // reward.
  frames(60);
  ASSERT_TRUE(click(sdk->rewardedVideo(), "Close"));
  frames(2);
  EXPECT_EQ(take(), std::vector<std::string>{"rewardedClosed"});
  EXPECT_EQ(sdk->pauseCalls(), (std::vector<bool>{true, false}));
}

TEST_F(DesktopAdSdkTest, ConsentMetaDataAndValidationCallsAreKeptInOrder) {
  sdk->setConsent(false);
  sdk->setMetaData("do_not_sell", "true");
  sdk->setMetaData("is_child_directed", "false");
  sdk->validateIntegration();
  sdk->init("app-key");
  EXPECT_EQ(sdk->consentCalls(), std::vector<bool>{false});
  ASSERT_EQ(sdk->metaData().size(), 2u);
  // The second entry is the second call, which shows that the order is kept.
  EXPECT_EQ(sdk->metaData()[1].key, "is_child_directed");
  EXPECT_EQ(sdk->validationCalls(), 1);
  EXPECT_EQ(sdk->appKey(), "app-key");
  EXPECT_TRUE(sdk->initialized());
}

TEST(RecordingAdSdk, KeepsEveryCallAsALineAndRaisesTheRewardThenTheClose) {
  platform::RecordingAdMediationSdk fake;
  std::vector<std::string> seen;
  fake.rewardedVideoRewarded.add([&](std::string p) { seen.push_back("rewarded " + p); });
  fake.rewardedVideoClosed.add([&] { seen.push_back("closed"); });
  fake.init("k");
  fake.loadBanner(AdBannerSize::Large, 1);
  fake.setMetaData("a", "b");
  fake.onApplicationPause(true);
  // The query is itself recorded, and is the last line in calls below.
  EXPECT_FALSE(fake.isRewardedVideoAvailable());
  // Raises both events within the call, with no frame to step, and adds no line to calls.
  fake.finishRewardedVideo();
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"init k", "loadBanner LARGE 1", "setMetaData a=b",
                                                  "onApplicationPause true", "isRewardedVideoAvailable"}));
  // Counts by the name of the call; the recorded line also holds its arguments.
  EXPECT_EQ(fake.count("loadBanner"), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"rewarded DefaultRewardedVideo", "closed"}));
}

}  // namespace
