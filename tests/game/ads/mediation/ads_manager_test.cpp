// Placement ad facade: the outcome table of ShowAds, the house/network rotation
// from a fresh save, house-ad readiness and fallback, the guards and their order;
// and the mediation controller it goes through: one instance, the interstitial
// timer on the real clock, and refusal while its start-up is not built.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "game/ads/mediation/ads_manager.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/ads/mediation/bsl_privacy_consent.hpp"
#include "game/kit/flow/flow_world.hpp"
#include "game/kit/progress/ovl_save_system.hpp"

namespace {

using flow_testing::FlowWorld;
using Quorlin::Brisola::Brisola;
using Quorlin::Ovalon::AdPlacements;
using Quorlin::Ovalon::AdsManager;
using Quorlin::Ovalon::OVL_SaveSystem;
using Quorlin::Ovalon::SaveData;
using Quorlin::Shared::PlacementNames;
using Quorlin::Shared::PlacementTypes;
using Quorlin::Shared::SharedUtils;
using Calls = std::vector<std::string>;

// Records what the facade asks of the controller; readiness is set by the test.
struct RecordingBrisola : Brisola {
  // Calls are kept in the order they arrive, so comparing the whole vector checks the sequence as
  // well as the set of calls.
  Calls calls;
  bool videoReady = false, stillReady = false, nativeVideoReady = false, rewardedReady = false;

  // Recording takes the place of the real start-up and leaves IsInitialized as the test set it. A
  // controller made uninitialised therefore stays so, and every guarded call asks for the start
  // again.
  void Initialize() override { calls.push_back("Initialize"); }
  // The network answer is false here, yet ShowAds is expected to return true for network
  // placements: its result does not report whether an ad appeared.
  bool ShowInterstitial() override { return record("ShowInterstitial", false); }
  void ShowBanner() override { calls.push_back("ShowBanner"); }
  void HideBanner() override { calls.push_back("HideBanner"); }
  // Availability is answered without a record, so a test can tell this query from the operations
  // that leave an entry in calls.
  bool IsRewardedVideoAvailable() override { return rewardedReady; }
  bool ShowCrosspromoInterstitial() override { return record("ShowCrosspromoInterstitial", stillReady); }
  bool ShowCrosspromoInterstitialVideo() override {
    return record("ShowCrosspromoInterstitialVideo", videoReady);
  }
  void ShowCrosspromoIcon() override { calls.push_back("ShowCrosspromoIcon"); }
  void HideCrosspromoIcon() override { calls.push_back("HideCrosspromoIcon"); }
  void ShowCrosspromoVideo() override { calls.push_back("ShowCrosspromoVideo"); }
  void HideCrosspromoVideo() override { calls.push_back("HideCrosspromoVideo"); }
  // The still panel accepts every request, so a native request ends here whenever the native video
  // is not ready.
  bool ShowCrosspromoNativeAd() override { return record("ShowCrosspromoNativeAd", true); }
  bool ShowCrosspromoNativeVideoAd() override {
    return record("ShowCrosspromoNativeVideoAd", nativeVideoReady);
  }
  void HideCrosspromoNativeAd() override { calls.push_back("HideCrosspromoNativeAd"); }
  void SceneLoadEvent(const std::string& name, std::int32_t index) override {
    calls.push_back("SceneLoadEvent " + name + " " + std::to_string(index));
  }
  void LevelStartEvent(std::int32_t i) override { calls.push_back("LevelStartEvent " + std::to_string(i)); }
  // The facade's LevelCompletedEvent arrives under this name, which is why the operation table
  // expects LevelWinEvent for it.
  void LevelWinEvent(std::int32_t i) override { calls.push_back("LevelWinEvent " + std::to_string(i)); }
  void LevelFailedEvent(std::int32_t i) override { calls.push_back("LevelFailedEvent " + std::to_string(i)); }

 private:
  // The attempt is recorded before its answer is returned, so formats that refuse also show up and
  // the fallback order can be read from calls.
  bool record(const char* name, bool result) {
    calls.push_back(name);
    return result;
  }
};

// Advertising and cross-promotion on, logs on, a fresh save, and a placement table
// without LevelSelection.
struct AdsWorld {
  FlowWorld w;
  RecordingBrisola* bsl = nullptr;

  // With withController false, bsl stays null and take() must not be called; such tests look at
  // the log or at the return value instead.
  explicit AdsWorld(bool withController = true, bool initialized = true) {
    SharedUtils::EnableLogs = true;
    w.settings().EnableAdvertisements = true;
    w.settings().EnableCrossPromo = true;
    w.settings().AdPlacement = {
        {true, PlacementNames::MainMenu, PlacementTypes::Network},
        {true, PlacementNames::PauseScreen, PlacementTypes::CrossPromo},
        {true, PlacementNames::LevelComplete, PlacementTypes::Both},
        {true, PlacementNames::LevelFailed, PlacementTypes::Both},
        {false, PlacementNames::LoadingScreen, PlacementTypes::Network},
    };
    // The save is a shared static, so each world replaces it. The rotation counter then starts at
    // 0 whatever an earlier test left behind.
    SaveData::Instance = std::make_shared<SaveData>();
    if (withController) {
      bsl = w.engine->createObject("Brisola")->addComponent<RecordingBrisola>();
      // The flag is set by hand after the component exists, which gives the guards an initialised
      // controller without running any start-up.
      bsl->IsInitialized = initialized;
    }
  }
  // Taking empties the record, so each check sees just the calls made since the previous take().
  Calls take() { return std::exchange(bsl->calls, {}); }
};

// The whole line must match, prefix included. Tests that look for a fragment use the capture's
// contains() instead.
bool logged(const eng::LogCapture& log, const std::string& line) {
  for (const auto& l : log.lines())
    if (l.text == "Ovalon: " + line) return true;
  return false;
}

// In these rows the result is false just for a placement missing from the table. Switched-off
// advertising and an unused placement return true although nothing is asked of the controller.
TEST(AdsManager, ShowAdsFollowsThePlacementTable) {
  const struct {
    const char* row;
    PlacementNames placement;
    bool advertising;
    bool result;
    const char* line;
    Calls calls;
  } cases[] = {
      {"not in the table",
       PlacementNames::LevelSelection,
       true,
       false,
       "Placement not defined for LevelSelection in OVLSettings !",
       {}},
      {"advertising off", PlacementNames::MainMenu, false, true, "Ads are turned off for this Project !", {}},
      {"placement not used",
       PlacementNames::LoadingScreen,
       true,
       true,
       "Ads are turned off for this Placement !",
       {}},
      {"network",
       PlacementNames::MainMenu,
       true,
       true,
       "Show Advertisement Called ----------> Placement Name : MainMenu",
       {"ShowInterstitial"}},
      {"house",
       PlacementNames::PauseScreen,
       true,
       true,
       "Show CrossPromo Interstitial Video Called ----------> Placement Name : PauseScreen",
       {"ShowCrosspromoInterstitialVideo", "HideBanner"}},
      {"both, fresh counter",
       PlacementNames::LevelComplete,
       true,
       true,
       "Show CrossPromo Interstitial Video Called ----------> Placement Name : LevelComplete",
       {"ShowCrosspromoInterstitialVideo", "HideBanner"}},
  };
  for (const auto& c : cases) {
    // A new world per row puts the counter back to 0. The last row depends on that: a Both
    // placement takes its house turn on a fresh counter.
    AdsWorld a;
    // With the video ready, a house turn stops at the first format, so the house rows expect no
    // still ad and no network request.
    a.bsl->videoReady = true;
    // The world's constructor turns advertising on, so the row's own value has to be written after
    // it.
    a.w.settings().EnableAdvertisements = c.advertising;
    eng::LogCapture log;
    EXPECT_EQ(AdsManager::ShowAds(c.placement), c.result) << c.row;
    EXPECT_TRUE(logged(log, c.line)) << c.row;
    EXPECT_EQ(a.take(), c.calls) << c.row;
  }
}

// A fresh counter of 0 gives a house ad and moves to 1. Counts 2 to 5 are network turns, and 6 is
// a house turn again. The next call wraps to 1, not 0, and is a network turn, so after the start
// every sixth call is a house ad.
TEST(AdsManager, BothPlacementsRotateFromAFreshSaveAndTheCounterIsSaved) {
  AdsWorld a;
  a.bsl->videoReady = true;
  // H: house ad asked for, N: network interstitial; counters after each call.
  const std::string expectedKinds = "HNNNNHNNNNNHN";
  // For example, the sixth call moves 5 to 6 and is the second H, the seventh moves 6 to 1 and is
  // an N, and the twelfth reaches 6 again for the third H.
  const std::vector<int> expectedCounters = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1};
  std::string kinds;
  std::vector<int> counters;
  for (std::size_t i = 0; i < expectedKinds.size(); ++i) {
    // Two Both placements share the one counter.
    AdsManager::ShowAds(i % 2 ? PlacementNames::LevelFailed : PlacementNames::LevelComplete);
    const Calls calls = a.take();
    ASSERT_FALSE(calls.empty());
    // The first call tells the kinds apart: a house turn begins with the crosspromo video request,
    // while a network turn goes straight to ShowInterstitial.
    kinds += calls.front() == "ShowInterstitial" ? 'N' : 'H';
    counters.push_back(SaveData::Instance->VoskAdsConditionalCounter);
  }
  EXPECT_EQ(kinds, expectedKinds);
  EXPECT_EQ(counters, expectedCounters);
  // The file is read back separately from SaveData::Instance, so a counter that had changed in
  // memory alone would not pass.
  const auto onDisk = OVL_SaveSystem::Inspect(a.w.data / OVL_SaveSystem::kSaveFileName);
  ASSERT_EQ(onDisk.state, OVL_SaveSystem::FileState::Ok);
  EXPECT_EQ(onDisk.record->VoskAdsConditionalCounter, 1);
}

TEST(AdsManager, TheCounterAdvancesEvenWhenNoHouseAdIsReady) {
  AdsWorld a;  // nothing ready: the house turn falls back to a network request
  // The counter is 0, so this is a house turn. Both house formats refuse, and the request ends at
  // the network within the same call.
  AdsManager::ShowAds(PlacementNames::LevelComplete);
  EXPECT_EQ(a.take(),
            (Calls{"ShowCrosspromoInterstitialVideo", "ShowCrosspromoInterstitial", "ShowInterstitial"}));
  // The turn is used up although no house ad appeared, so the next Both placement is a network
  // turn and does not try the house ad again.
  EXPECT_EQ(SaveData::Instance->VoskAdsConditionalCounter, 1);
}

// PauseScreen is a CrossPromo placement, so the rotation counter plays no part and every row
// starts with the house video.
TEST(AdsManager, AHouseAdShowsTheFirstReadyFormatOrFallsBackToTheNetwork) {
  const struct {
    bool video, still;
    Calls calls;
    const char* line;  // nullptr: no house line
  } cases[] = {
      {true,
       true,
       {"ShowCrosspromoInterstitialVideo", "HideBanner"},
       "Show CrossPromo Interstitial Video Called ----------> Placement Name : PauseScreen"},
      {false,
       true,
       {"ShowCrosspromoInterstitialVideo", "ShowCrosspromoInterstitial", "HideBanner"},
       "Show CrossPromo Interstitial Called ----------> Placement Name : PauseScreen"},
      {false,
       false,
       {"ShowCrosspromoInterstitialVideo", "ShowCrosspromoInterstitial", "ShowInterstitial"},
       nullptr},
  };
  for (const auto& c : cases) {
    AdsWorld a;
    a.bsl->videoReady = c.video;
    a.bsl->stillReady = c.still;
    eng::LogCapture log;
    AdsManager::ShowAds(PlacementNames::PauseScreen);
    // HideBanner follows a house ad that did show. When both formats refuse, the banner is left
    // alone and the network interstitial is asked for.
    EXPECT_EQ(a.take(), c.calls) << c.video << c.still;
    if (c.line) {
      EXPECT_TRUE(logged(log, c.line));
      EXPECT_TRUE(logged(log, "Hide Banner Called ---------->"));
    } else {
      // A refused house format must leave no line claiming it was shown, so the log names just the
      // network request.
      EXPECT_FALSE(log.contains("CrossPromo Interstitial"));
      EXPECT_FALSE(log.contains("Hide Banner"));
      EXPECT_TRUE(logged(log, "Show Advertisement Called ----------> Placement Name : PauseScreen"));
    }
  }
}

TEST(AdsManager, WithCrossPromotionOffBothMeansNetworkAndCrossPromoMeansNothing) {
  AdsWorld a;
  a.bsl->videoReady = true;
  a.w.settings().EnableCrossPromo = false;
  // On a fresh counter the first of these calls would be a house turn if cross-promotion were on,
  // so a network request already on the first pass shows that the rotation is skipped.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(AdsManager::ShowAds(PlacementNames::LevelComplete));
    EXPECT_EQ(a.take(), Calls{"ShowInterstitial"});
  }
  EXPECT_EQ(SaveData::Instance->VoskAdsConditionalCounter, 0) << "the counter is not touched";
  // A pure CrossPromo placement has no network substitute when the switch is off: the call returns
  // true and reaches nothing.
  EXPECT_TRUE(AdsManager::ShowAds(PlacementNames::PauseScreen));
  EXPECT_EQ(a.take(), Calls{});
}

// Every guarded operation, with the call it forwards and its line (nullptr: none).
struct Operation {
  const char* name;
  std::function<void()> run;
  // These are the calls expected with an initialised recorder in its default state, where the
  // native video is not ready.
  Calls forwarded;
  const char* line;
  bool crossPromoSwitchFirst;  // the switch is checked before the guards
};

// The operations are stored as functions so that each can run later, against whichever world the
// test has just built. A new guarded operation needs a row here to be covered by both tests that
// walk this list.
std::vector<Operation> guardedOperations() {
  return {
      {"ShowAdvertisement",
       [] { AdsManager::ShowAdvertisement(PlacementNames::MainMenu); },
       {"ShowInterstitial"},
       "Show Advertisement Called ----------> Placement Name : MainMenu",
       false},
      {"ShowBanner",
       [] { AdsManager::ShowBanner(PlacementNames::PauseScreen); },
       {"ShowBanner"},
       "Show Banner Called ----------> Placement Name : PauseScreen",
       false},
      {"HideBanner",
       [] { AdsManager::HideBanner(); },
       {"HideBanner"},
       "Hide Banner Called ---------->",
       false},
      {"ShowCrosspromoIcon",
       [] { AdsManager::ShowCrosspromoIcon(); },
       {"ShowCrosspromoIcon"},
       "Show Crosspromo Icon Called ---------->",
       false},
      {"HideCrosspromoIcon",
       [] { AdsManager::HideCrosspromoIcon(); },
       {"HideCrosspromoIcon"},
       "Hide Crosspromo Icon Called ---------->",
       false},
      {"ShowCrosspromoVideo",
       [] { AdsManager::ShowCrosspromoVideo(); },
       {"ShowCrosspromoVideo"},
       "Show Crosspromo Video Called ---------->",
       false},
      {"HideCrosspromoVideo",
       [] { AdsManager::HideCrosspromoVideo(); },
       {"HideCrosspromoVideo"},
       "Hide Crosspromo Video Called ---------->",
       false},
      {"ShowCrosspromoNativeAd",
       [] { AdsManager::ShowCrosspromoNativeAd(); },
       {"ShowCrosspromoNativeVideoAd", "ShowCrosspromoNativeAd"},
       "Show Crosspromo NativeAd Called ---------->",
       true},
      {"HideCrosspromoNativeAd",
       [] { AdsManager::HideCrosspromoNativeAd(); },
       {"HideCrosspromoNativeAd"},
       nullptr,
       true},
      {"SceneLoadEvent",
       [] { AdsManager::SceneLoadEvent("GamePlay", 3); },
       {"SceneLoadEvent GamePlay 3"},
       nullptr,
       false},
      {"LevelStartEvent", [] { AdsManager::LevelStartEvent(4); }, {"LevelStartEvent 4"}, nullptr, false},
      {"LevelCompletedEvent",
       [] { AdsManager::LevelCompletedEvent(5); },
       {"LevelWinEvent 5"},
       nullptr,
       false},
      {"LevelFailedEvent", [] { AdsManager::LevelFailedEvent(6); }, {"LevelFailedEvent 6"}, nullptr, false},
  };
}

// Three worlds are tried per operation: an initialised controller, one that is not, and none at
// all. Each has its own scope, so one world is gone before the next is built.
TEST(AdsManager, GuardedOperationsForwardOnlyToAnInitialisedController) {
  for (const Operation& op : guardedOperations()) {
    {
      AdsWorld a;
      eng::LogCapture log;
      op.run();
      EXPECT_EQ(a.take(), op.forwarded) << op.name;
      if (op.line) {
        EXPECT_TRUE(logged(log, op.line)) << op.name;
      }
    }
    {
      // Running the operation twice shows that a dropped call is not queued and that the start is
      // asked for again, which gives two Initialize entries and two log lines.
      AdsWorld a(true, false);
      eng::LogCapture log;
      op.run();
      op.run();
      EXPECT_EQ(a.take(), (Calls{"Initialize", "Initialize"}))
          << op.name << ": dropped, start-up asked each time";
      EXPECT_EQ(log.count("Ovalon: Brisola Instance Not Initialized !"), 2) << op.name;
      EXPECT_FALSE(log.contains("Called")) << op.name;
    }
    {
      // Without a controller there is no recorder to read, so the log is the evidence. The missing
      // instance is reported first and the initialised check is not reached.
      AdsWorld a(false);
      eng::LogCapture log;
      op.run();
      EXPECT_TRUE(logged(log, "Brisola Instance Not Available !")) << op.name;
      EXPECT_FALSE(log.contains("Not Initialized")) << op.name;
    }
  }
}

TEST(AdsManager, TheCrossPromotionSwitchIsCheckedBeforeOrAfterTheGuardsPerOperation) {
  for (const Operation& op : guardedOperations()) {
    const std::string name = op.name;
    // The switch concerns the cross-promotion operations, which are picked by their name in the
    // table; banner, interstitial and event rows are skipped.
    if (name.find("Crosspromo") == std::string::npos) continue;
    // An uninitialised controller with the switch off makes the order visible: an Initialize entry
    // means the guards ran first, an empty record means the switch ended the call before them.
    AdsWorld a(true, false);
    a.w.settings().EnableCrossPromo = false;
    op.run();
    // Icon and video run the guards first (starting the controller); native does not reach them.
    EXPECT_EQ(a.take(), op.crossPromoSwitchFirst ? Calls{} : Calls{"Initialize"}) << op.name;
    // Once the guards pass, both orders must give the same outcome, because the switch still stops
    // the call.
    a.bsl->IsInitialized = true;
    op.run();
    EXPECT_EQ(a.take(), Calls{}) << op.name << ": nothing is shown with cross-promotion off";
  }
}

TEST(AdsManager, TheNativeAdFallsBackToTheStillPanel) {
  AdsWorld a;
  // With the native video ready the request ends there. The operation table covers the other path,
  // where the refused video is followed by the still panel.
  a.bsl->nativeVideoReady = true;
  AdsManager::ShowCrosspromoNativeAd();
  EXPECT_EQ(a.take(), Calls{"ShowCrosspromoNativeVideoAd"});
}

TEST(AdsManager, RewardedVideoAvailabilityIsAskedDirectly) {
  {
    // The controller is left uninitialised on purpose: a true answer and an empty record show that
    // this query passes the guards by and does not trigger a start.
    AdsWorld a(true, false);
    a.bsl->rewardedReady = true;
    eng::LogCapture log;
    EXPECT_TRUE(AdsManager::IsRewardVideoAvailable());
    EXPECT_TRUE(log.lines().empty()) << "no guard, no line";
    EXPECT_EQ(a.take(), Calls{});
  }
  {
    AdsWorld a(false);
    EXPECT_FALSE(AdsManager::IsRewardVideoAvailable());
  }
}

// ---- the controller itself ---------------------------------------------------------

TEST(Brisola, TheInterstitialTimerRunsOnTheRealClockFromCreation) {
  FlowWorld w;
  w.bslSettings().TimerValue = 2.0f;
  // At this scale the 122 frames below amount to about 0.02 s of game time, so a timer on scaled
  // time would be nowhere near 2 s.
  w.engine->time().timeScale = 0.01;
  auto* b = w.engine->createObject("Brisola")->addComponent<Brisola>();
  EXPECT_FLOAT_EQ(b->adTimer, 2.0f);
  EXPECT_FALSE(b->canShowAd);
  w.frames(110);  // 1.83 s
  EXPECT_FALSE(Brisola::CanShowAd());
  // The total is now 122 frames, or about 2.03 s at 60 frames a second, just past the limit.
  w.frames(12);
  EXPECT_TRUE(Brisola::CanShowAd());

  // A reset withdraws the permission at once and starts the full wait again; the 125 frames that
  // follow are about 2.08 s.
  b->ResetAdTimer();
  EXPECT_FALSE(b->canShowAd);
  w.frames(125);
  EXPECT_TRUE(b->canShowAd);
}

TEST(Brisola, AControllerCreatedInactiveStartsItsTimerWhenEnabled) {
  FlowWorld w;
  w.bslSettings().TimerValue = 1.0f;
  eng::SceneObject* o = w.engine->createObject("Brisola");
  o->setActive(false);
  auto* b = o->addComponent<Brisola>();
  // Two seconds pass while the object is inactive, twice the timer's length, and none of it
  // counts.
  w.frames(120);
  EXPECT_FALSE(b->canShowAd);
  o->setActive(true);
  // 50 frames are about 0.83 s after enabling, still too early; the next 15 bring it to about 1.08
  // s.
  w.frames(50);
  EXPECT_FALSE(b->canShowAd);
  w.frames(15);
  EXPECT_TRUE(b->canShowAd) << "one second after it was enabled";
}

TEST(Brisola, WithTheTimerOffInterstitialsAreAllowedAtOnceAndAfterAReset) {
  FlowWorld w;
  w.bslSettings().EnableTimer = false;
  auto* b = w.engine->createObject("Brisola")->addComponent<Brisola>();
  EXPECT_TRUE(b->canShowAd);
  // With the timer off a reset has no wait to start, so it must not take the permission away.
  b->ResetAdTimer();
  EXPECT_TRUE(b->canShowAd);
}

TEST(Brisola, OneControllerSurvivesSceneLoadsAndALaterOneDestroysItself) {
  FlowWorld w;
  auto* first = w.engine->createObject("Brisola")->addComponent<Brisola>();
  w.engine->createObject("Brisola")->addComponent<Brisola>();
  // The frame lets the later controller's destruction take effect before the objects are counted.
  w.frames(1);
  EXPECT_EQ(Brisola::Instance(), first);
  EXPECT_EQ(w.countObjects("Brisola"), 1);
  w.engine->loadScene("Other");
  w.frames(2);
  EXPECT_EQ(Brisola::Instance(), first);
  // Creation, frames and a scene load do not by themselves mark the controller as initialised.
  EXPECT_FALSE(first->IsInitialized);
}

TEST(Brisola, UntilItsStartUpHasRunItRefusesRequestsAndStartsTheConsentStepOnce) {
  // The recorder is left out so that the real controller answers. The world's bsl is therefore
  // null, and this test works through b and the log.
  AdsWorld a(false);
  auto* b = a.w.engine->createObject("Brisola")->addComponent<Brisola>();
  eng::LogCapture log;
  AdsManager::ShowAds(PlacementNames::MainMenu);
  AdsManager::ShowAds(PlacementNames::MainMenu);
  EXPECT_FALSE(b->IsInitialized);
  EXPECT_EQ(log.count("Ovalon: Brisola Instance Not Initialized !"), 2);
  EXPECT_NE(b->_Privacy.get(), nullptr) << "the consent step started";
  // The consent step settles later (its region request); until then nothing is
  // fetched, and never two fetches at once (brisola_test has the overlapping starts).
  EXPECT_LE(log.count("Quillary: Initializing Mediation!"), 1) << "one fetch at a time";

  // Were it initialised, the timer would still refuse every interstitial for now.
  b->IsInitialized = true;
  // Clearing the capture makes sure the refusals below come from the timer and not from the
  // earlier calls.
  log.clear();
  // MainMenu is a network placement and left the counter at 0, so this is a house turn. The house
  // request is refused, falls back to the network and is refused there too, which explains the two
  // lines. No frame runs in between, so the timer cannot have finished.
  AdsManager::ShowAds(PlacementNames::LevelComplete);
  EXPECT_TRUE(log.contains("Quillary: Cannot show crosspromo interstitial before 30 seconds !"));
  EXPECT_TRUE(log.contains("Quillary: Cannot show interstitial before 30 seconds !"));
  EXPECT_FALSE(b->ShowInterstitial());
}

}  // namespace
