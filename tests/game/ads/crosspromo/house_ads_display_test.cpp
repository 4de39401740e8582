// The house-ad service's display side through the real controller and the sample
// backend's creatives: the still interstitial's false answer and the facade's
// reaction to what is really on screen, the deferred video and icon shows, the
// scene rule, DestroyAd, unusable files and templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/io/data_folder.hpp"
#include "game/ads/crosspromo/vosk_ads_icon.hpp"
#include "game/ads/crosspromo/vosk_ads_interstitial.hpp"
#include "game/ads/crosspromo/vosk_ads_interstitial_video.hpp"
#include "game/ads/crosspromo/vosk_ads_native.hpp"
#include "game/ads/crosspromo/vosk_ads_native_video.hpp"
#include "game/ads/crosspromo/vosk_ads_video.hpp"
#include "game/ads/mediation/ads_manager.hpp"
#include "game/kit/progress/save_data.hpp"
#include "house_ads_world.hpp"

namespace {

using house_ads_testing::HouseAdsWorld;
using Quorlin::Ovalon::AdsManager;
using Quorlin::Shared::AdTypes;
using Quorlin::Shared::PlacementNames;
using Quorlin::Shared::PlacementTypes;
using Quorlin::VoskAds::VoskAds;
using testing_support::DevBackendProcess;
namespace fs = std::filesystem;

// Each fixture test begins with all formats ready, because SetUp waits for that, and then forces
// one condition by hand: a readiness flag cleared, a cached file removed or overwritten, a
// template emptied, a setting switched off. It calls a show method and reads the outcome from the
// views alive in the engine, the service's flags and textures, and the captured log or recorded
// calls. Where a log line must be absent, the log is cleared first. A destroyed view is counted
// only after a frame has run. The last test needs no backend and reads the template files
// directly.
struct HouseAds : house_ads_testing::StartedHouseAds {
  // Counts over the whole engine, so an expected 1 also proves that no second view of the type was
  // made.
  template <typename T>
  int live() {
    return static_cast<int>(engine().findAll<T>().size());
  }
  // The cache file of a format's current campaign (the first file it shows).
  fs::path iconFile(AdTypes type) {
    const auto* c = v().CurrentCampaign(type);
    return *VoskAds::CachedFile(*c, c->iconFileLink);
  }
  // A campaign can hold several pictures; this is the one its counter points at, so a file altered
  // here is the one the next show reads. The campaign and the cached path are dereferenced
  // unchecked, so the format must have both, as it does after SetUp.
  fs::path pictureFile(AdTypes type) {
    const auto* c = v().CurrentCampaign(type);
    return *VoskAds::CachedFile(
        *c, (*c->interstitialFileLink)[static_cast<std::size_t>(c->interstitialFileCounter)]);
  }
  // The placement table of the facade: LevelComplete to house ads.
  void houseAdsAtLevelComplete() {
    auto& s = world->w.settings();
    s.EnableAdvertisements = true;
    s.EnableCrossPromo = true;
    // Replaces the whole table, leaving LevelComplete as the sole placement.
    s.AdPlacement = {{true, PlacementNames::LevelComplete, PlacementTypes::CrossPromo}};
    // The instance is static; a new one keeps progress left by an earlier test out of this one.
    Quorlin::Ovalon::SaveData::Instance = std::make_shared<Quorlin::Ovalon::SaveData>();
  }
};

// ---- interstitials: the result and what the facade does with it -------------------------

TEST_F(HouseAds, StillInterstitialAnswersFalseWhenShownAndTheFacadeHidesTheBannerWithoutANetworkAd) {
  // Opens the pacing gate. While it is closed the still interstitial also answers false, so the
  // next line would not tell a shown picture from a refused one.
  world->bsl->canShowAd = true;
  EXPECT_FALSE(v().ShowInterstitialAd()) << "the service's still interstitial answers false in every case";
  EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsInterstitial>(), 1) << "yet it is on screen";
  ASSERT_NE(v().interstitialAdImage, nullptr);
  EXPECT_GT(v().interstitialAdImage->width(), 0);
  // Clears the first view and waits for another creative. Without this the count of 1 after the
  // facade call could be the old view.
  v().DestroyAd(AdTypes::INTERSTITIAL);
  world->w.frames(1);
  ASSERT_TRUE(world->until([&] { return v().isInterstitialAdReady; })) << "the next creative";

  // Through the facade, with no interstitial video to take first.
  houseAdsAtLevelComplete();
  v().isInterstitialVideoAdReady = false;
  world->log.clear();
  // Start-up may already have recorded loads, so the later check compares against this count
  // rather than zero.
  const int loadsBefore = world->sdk->count("loadInterstitial");
  EXPECT_TRUE(AdsManager::ShowAds(PlacementNames::LevelComplete));
  EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsInterstitial>(), 1);
  EXPECT_TRUE(
      world->log.contains("Show CrossPromo Interstitial Called ----------> Placement Name : LevelComplete"));
  EXPECT_TRUE(world->log.contains("Destroying Banner.")) << "the banner gives way to the house interstitial";
  // The service's false answer for a picture on screen must not be taken as a failure: a facade
  // that believed it would load a network ad here.
  EXPECT_EQ(world->sdk->count("loadInterstitial"), loadsBefore) << "no network interstitial over it";
  EXPECT_EQ(world->sdk->count("showInterstitial"), 0);
}

TEST_F(HouseAds, AShowThatPutNothingOnScreenLetsTheFacadeFallBackToTheNetwork) {
  houseAdsAtLevelComplete();
  world->bsl->canShowAd = true;
  v().isInterstitialVideoAdReady = false;
  // The cached picture vanished: the format still reads ready, nothing shows.
  fs::remove(pictureFile(AdTypes::INTERSTITIAL));
  world->log.clear();
  EXPECT_FALSE(world->bsl->ShowCrosspromoInterstitial());
  EXPECT_TRUE(v().isInterstitialAdReady) << "a vanished file changes neither readiness nor rotation";
  // ShowAds answers true on this route as well, so its result cannot tell a house ad from a
  // network one; the view count and the log lines below do.
  EXPECT_TRUE(AdsManager::ShowAds(PlacementNames::LevelComplete));
  EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsInterstitial>(), 0);
  EXPECT_FALSE(world->log.contains("Show CrossPromo Interstitial Called"));
  EXPECT_FALSE(world->log.contains("Destroying Banner.")) << "the banner stays: nothing took its place";
  EXPECT_TRUE(world->log.contains("Show Advertisement Called ----------> Placement Name : LevelComplete"));
  EXPECT_TRUE(world->log.contains("Requesting Interstitial.")) << "the network interstitial is asked for";
}

TEST_F(HouseAds, InterstitialVideoAnswersTrueWhenShownAndBothRefuseWhilePacingRuns) {
  world->bsl->canShowAd = false;
  world->log.clear();
  EXPECT_FALSE(v().ShowInterstitialVideoAd());
  EXPECT_FALSE(v().ShowInterstitialAd());
  // One line from each of the two refused calls, hence exactly 2.
  EXPECT_EQ(world->log.count("Quillary: Cannot show interstitial before 30 seconds !"), 2);
  EXPECT_EQ(
      live<Quorlin::VoskAds::VoskAdsInterstitialVideo>() + live<Quorlin::VoskAds::VoskAdsInterstitial>(), 0);
  world->bsl->canShowAd = true;
  // Unlike the still interstitial, the video's answer does follow what is on screen.
  EXPECT_TRUE(v().ShowInterstitialVideoAd());
  EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsInterstitialVideo>(), 1);
}

// ---- deferred video show -------------------------------------------------------------------

TEST_F(HouseAds, VideoAskedThreeTimesBeforeItIsReadyIsShownOnceWhenItBecomesReady) {
  // Stands in for a video still being prepared: until RequestVideoAd below, the asks find the
  // format not ready.
  v().isVideoAdReady = false;
  for (int i = 0; i < 3; ++i) v().ShowVideoAd();
  EXPECT_EQ(world->log.count("Quillary: Video Ad not ready yet!"), 3);
  // With one entry per ask the size would be 3, and a single readiness would start three shows.
  EXPECT_EQ(VoskAds::OnVideoAdReady.size(), 1u) << "at most one deferred show";
  EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsVideo>(), 0);
  const auto shownBefore = world->houseAdEvents("ad show video").size();
  v().RequestVideoAd();  // the next creative is prepared; its readiness brings the show
  ASSERT_TRUE(world->until([&] { return live<Quorlin::VoskAds::VoskAdsVideo>() == 1; }));
  EXPECT_FALSE(v().videoShowPending());
  // The view count alone would miss repeated shows into one reused view; each of those would add
  // an analytics event.
  EXPECT_EQ(world->houseAdEvents("ad show video").size(), shownBefore + 1) << "shown once";
}

TEST_F(HouseAds, APositionedVideoThatWasNotReadyComesBackUnpositioned) {
  v().isVideoAdReady = false;
  v().ShowVideoWithPosition(100, 200);
  v().RequestVideoAd();
  ASSERT_TRUE(world->until([&] { return live<Quorlin::VoskAds::VoskAdsVideo>() == 1; }));
  // The deferred show remembers that a video is wanted but not where: the 100, 200 given above are
  // gone.
  EXPECT_FALSE(engine().findAll<Quorlin::VoskAds::VoskAdsVideo>()[0]->withPosition);
}

// A pending show and what ends it: a scene change away from the menu, DestroyAd,
// or nothing (a change to a scene that opens on the menu).
TEST_F(HouseAds, DeferredShowsEndWithASceneChangeOrDestroyAdAndSurviveAChangeToTheMenu) {
  // One flag drives two checks: whether the show is still pending after the act, and whether a
  // view appears once a video is ready.
  struct Case {
    const char* what;
    std::function<void(HouseAds&)> act;
    bool survives;
  };
  bool menuUp = false;
  // Captures menuUp by reference, so a case changes the answer by setting the variable. The
  // world's destructor resets this static hook.
  VoskAds::MainMenuShown = [&] { return menuUp; };
  const std::vector<Case> cases = {
      {"a change to a scene without the menu", [](HouseAds& t) { t.engine().loadScene("Other"); }, false},
      {"DestroyAd(VIDEO)", [](HouseAds& t) { t.v().DestroyAd(AdTypes::VIDEO); }, false},
      {"a change to a scene that opens on the menu",
       [&](HouseAds& t) {
         // Set before the load, so the hook already answers true whenever the scene change
         // consults it.
         menuUp = true;
         t.engine().loadScene("Main");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset with the view and any pending show, so that no case depends on the one before it.
    menuUp = false;
    v().DestroyAd(AdTypes::VIDEO);
    world->w.frames(2);
    v().isVideoAdReady = false;
    v().ShowVideoAd();
    ASSERT_TRUE(v().videoShowPending());
    c.act(*this);
    world->w.frames(2);
    EXPECT_EQ(v().videoShowPending(), c.survives);
    // Runs in the cancelled cases too: without a ready video, a dropped show and a waiting one
    // would look the same, with no view.
    v().RequestVideoAd();
    ASSERT_TRUE(world->until([&] { return v().isVideoAdReady; }));
    world->w.frames(2);
    EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsVideo>(), c.survives ? 1 : 0);
  }
}

TEST_F(HouseAds, IconAskedBeforeItIsReadyAppearsWhenItIsAndNotOnceItsScreenIsGone) {
  v().isIconAdReady = false;
  v().ShowIconAd();
  ASSERT_TRUE(v().iconShowPending());
  v().RequestIconAd();
  ASSERT_TRUE(world->until([&] { return live<Quorlin::VoskAds::VoskAdsIcon>() == 1; }));
  EXPECT_FALSE(v().iconShowPending());

  // The menu hid it (DestroyAd) while the next icon was still coming: nothing shows.
  v().DestroyAd(AdTypes::ICON);
  world->w.frames(1);
  v().isIconAdReady = false;
  v().ShowIconAd();
  // Must fall between the ask and the request: it drops the pending show, so the readiness that
  // follows has nothing to bring up.
  v().DestroyAd(AdTypes::ICON);
  v().RequestIconAd();
  ASSERT_TRUE(world->until([&] { return v().isIconAdReady; }));
  // Gives a late show two frames to appear before the count of 0 is trusted.
  world->w.frames(2);
  EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsIcon>(), 0);
}

// ---- views reused, recreated, destroyed ---------------------------------------------------

TEST_F(HouseAds, ReusedViewsStayOneAndDestroyAdRemovesViewsAndTexturesOfItsFormatOnly) {
  v().ShowIconAd();
  v().ShowIconAd();
  EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsIcon>(), 1) << "the icon view is reused";
  EXPECT_TRUE(v().ShowNativeAd());
  world->w.frames(1);
  v().DestroyAd(AdTypes::ICON);
  world->w.frames(1);
  EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsIcon>(), 0);
  EXPECT_EQ(v().icon, nullptr);
  EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsNative>(), 1) << "another format's view stays";
  EXPECT_NE(v().nativeIcon, nullptr);
  EXPECT_TRUE(v().isIconAdReady) << "DestroyAd changes no readiness";
  v().ShowIconAd();
  EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsIcon>(), 1) << "the next show makes a new view";
  // Matches neither view on screen, so both stay: one icon and one native make 2.
  v().DestroyAd(AdTypes::REWARDED);
  world->w.frames(1);
  EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsIcon>() + live<Quorlin::VoskAds::VoskAdsNative>(), 2);
}

TEST_F(HouseAds, AFormatSwitchedOffLogsItsLineAndShowsNothing) {
  // The format is still ready from the set-up, so the refusal comes from the switch alone. The
  // same holds for the video below, which would otherwise be shown or deferred.
  world->w.bslSettings().enableNativeAd = false;
  world->log.clear();
  EXPECT_FALSE(v().ShowNativeAdWithPosition(0, 0));
  EXPECT_TRUE(world->logged("Native Ad either not enabled or not ready!"));
  world->w.bslSettings().enableVideoAd = false;
  v().ShowVideoWithPosition(1, 2);
  EXPECT_TRUE(world->logged("Video Ad not enabled !"));
  EXPECT_FALSE(v().videoShowPending()) << "a switched-off video waits for nothing";
  EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsNative>() + live<Quorlin::VoskAds::VoskAdsVideo>(), 0);
}

// ---- unusable files and templates -----------------------------------------------------------

TEST_F(HouseAds, ADamagedOrHugeImageIsAWarningAndTheFormatIsNotShown) {
  world->bsl->canShowAd = true;
  struct Case {
    const char* what;
    std::string bytes;
  };
  // A PNG header announcing 5000 x 5000 pixels, more than a picture may have:
  // refused from its header, before any decoding.
  const std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x13\x88\0\0\x13\x88\x08\x06\0\0\0\0\0\0\0", 33);
  // The explicit length 33 keeps the zero bytes inside the header; without it the string would end
  // at the first of them.
  const std::vector<Case> cases = {{"not an image", "this is no picture"}, {"a picture too large", huge}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // show reads them.
    std::ofstream(pictureFile(AdTypes::NATIVE), std::ios::binary) << c.bytes;
    world->log.clear();
    EXPECT_FALSE(v().ShowNativeAd());
    EXPECT_TRUE(world->log.contains("cannot be used")) << "a warning names the file";
    // Only the oversized picture has dimensions to report; the plain text has no header to take
    // them from.
    if (c.bytes == huge) EXPECT_TRUE(world->log.contains("5000x5000"));
    EXPECT_FALSE(world->log.contains("Texture: cannot decode")) << "not an error line of its own";
    EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsNative>(), 0);
    EXPECT_EQ(v().nativeAdImage, nullptr);
  }
}

TEST_F(HouseAds, AMissingTemplateLeavesItsFormatUnshownWithAWarning) {
  // The picture stays ready and pacing is open, so the empty template is the one reason left for
  // showing nothing.
  v().InterstitialAdTemplate = {};
  world->bsl->canShowAd = true;
  world->log.clear();
  EXPECT_FALSE(world->bsl->ShowCrosspromoInterstitial());
  EXPECT_TRUE(world->log.contains("No view template for the interstitial ad"));
  EXPECT_EQ(live<Quorlin::VoskAds::VoskAdsInterstitial>(), 0);
}

TEST(HouseAdTemplates, EveryFormatHasATemplateInBothOrientationsWithItsView) {
  struct Case {
    const char* name;
    const char* view;
  };
  const Case cases[] = {{"IconAd", "VoskAdsIcon"},
                        {"BannerAd", "VoskAdsBanner"},
                        {"InterstitialAd", "VoskAdsInterstitial"},
                        {"InterstitialVideoAd", "VoskAdsInterstitialVideo"},
                        {"NativeAd", "VoskAdsNative"},
                        {"NativeVideoAd", "VoskAdsNativeVideo"},
                        {"VideoAd", "VoskAdsVideo"}};
  // Two orientations by seven formats make 14 files, each found at root, folder, orientation and
  // name, ending for example in "/Landscape/IconAd".
  for (const char* orientation : {"Landscape", "Portrait"})
    for (const Case& c : cases) {
      const std::string path =
          std::string(VoskAds::kTemplateRoot) + VoskAds::kTemplateFolder + "/" + orientation + "/" + c.name;
      SCOPED_TRACE(path);
      std::string problem;
      const auto t = eng::ObjectTemplate::read(path, problem);
      // Has to stop the test on failure, since the template is dereferenced below.
      ASSERT_TRUE(t) << problem;
      bool found = false;
      // One matching component is enough; others may sit beside it on the root, in any order.
      for (const auto& component : t->root["components"]) found |= component["type"] == c.view;
      EXPECT_TRUE(found) << "the view component sits on the template's root";
    }
}

}  // namespace
