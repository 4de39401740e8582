// The house-ad views through the real service and the sample backend's creatives:
// the icon's refill on scaled time and its single download binding, the
// interstitials' close lock on real time (also paused, also for a short or broken
// clip), the end card and replay, the native video's move to the next game, the
// video's kept position, the reports to analytics, OpenURL's refusals and the rating.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "game/ads/crosspromo/vosk_ads_banner.hpp"
#include "game/ads/crosspromo/vosk_ads_icon.hpp"
#include "game/ads/crosspromo/vosk_ads_interstitial.hpp"
#include "game/ads/crosspromo/vosk_ads_interstitial_video.hpp"
#include "game/ads/crosspromo/vosk_ads_native.hpp"
#include "game/ads/crosspromo/vosk_ads_native_video.hpp"
#include "game/ads/crosspromo/vosk_ads_video.hpp"
#include "game/ads/crosspromo/vosk_utils.hpp"
#include "house_ads_world.hpp"

namespace {

using house_ads_testing::HouseAdsWorld;
using Quorlin::Shared::AdTypes;
using Quorlin::VoskAds::VoskAds;
using Quorlin::VoskAds::VoskUtils;
using testing_support::DevBackendProcess;
namespace fs = std::filesystem;
namespace qv = Quorlin::VoskAds;

// Shows a house ad through the started service, takes the single live view of its type and drives
// it as a player would, by clicking, letting time pass and letting clips end. Two ways of waiting
// matter: play() runs a fixed number of frames and so a known span of stepped time, while until()
// runs frames over real time for the backend and the decoder. Results come from the view's fields
// and from the recording analytics and native services. Interstitial tests first set canShowAd,
// which closing an interstitial clears again. The rating tests call static functions and need no
// service.
struct HouseAdViews : house_ads_testing::StartedHouseAds {
  // Null for no view and also for two or more, so a non-null result proves there is no duplicate.
  // The engine owns the view; after a close, look it up again instead of using the old pointer.
  template <typename T>
  T* only() {
    auto all = engine().findAll<T>();
    return all.size() == 1 ? all[0] : nullptr;
  }
  // Analytics events of one action and format, e.g. ("show", "voskadicon").
  int events(const std::string& action, const std::string& sdk) {
    int n = 0;
    // The action must start the event and the format must stand between spaces. The trailing space
    // keeps "voskadnative" from also counting "voskadnativevideo", and "voskadinterstitial" from
    // counting its video form.
    for (const auto& e : world->analytics->events)
      if (e.rfind("ad " + action + " ", 0) == 0 && e.find(" " + sdk + " ") != std::string::npos) ++n;
    return n;
  }
  // A close that is missing, hidden, under a hidden parent or merely locked all count as unusable,
  // so the tests need not know which way a view withholds it.
  static bool closeUsable(const qv::VoskAdData& d) {
    const eng::Button* b = d.CloseBtn.get();
    return b && b->object().activeInHierarchy() && b->interactable;
  }
};

// ---- icon ----------------------------------------------------------------------------------

TEST_F(HouseAdViews, IconIsRefilledEveryTwelveSecondsOfGameTimeAndOneTapOpensOnce) {
  v().ShowIconAd();  // 0 s
  qv::VoskAdsIcon* view = only<qv::VoskAdsIcon>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(events("show", "voskadicon"), 1);
  ASSERT_NE(view->Components.Icon->texture, nullptr) << "the service's decoded icon";
  // The same texture object, not a copy with equal pixels.
  EXPECT_EQ(view->Components.Icon->texture, v().icon);
  world->play(11.9);
  EXPECT_EQ(events("show", "voskadicon"), 1);
  // Runs 24.15 s more, to 36.05 s in all. The extra 0.05 s covers rounding to whole frames, and
  // the next refill, at 48 s, is still far off.
  world->play(36.0 - 11.9 + 0.05);  // through 12, 24 and 36 s
  EXPECT_EQ(events("show", "voskadicon"), 4) << "filled at 0, 12, 24 and 36 s";
  EXPECT_EQ(only<qv::VoskAdsIcon>(), view) << "the same view each time";

  // Comes after four fills on purpose: if each fill added a binding, this one click would open
  // four pages.
  view->Components.DownloadBtn->click();
  EXPECT_EQ(world->native->openedUrls, std::vector<std::string>{view->appURL}) << "one binding, one page";
  EXPECT_EQ(events("clicked", "voskadicon"), 1);
  EXPECT_NE(world->analytics->events.back().find(view->appName), std::string::npos)
      << "analytics hears the promoted game's name";
}

TEST_F(HouseAdViews, IconTimerRunsOnScaledTime) {
  engine().time().timeScale = 0.5;
  v().ShowIconAd();
  world->play(13);
  EXPECT_EQ(events("show", "voskadicon"), 1) << "13 s at half speed are 6.5 s of game time";
  // 13 s and 12 s make 25 s of frames, which at half speed are 12.5 s of game time, just past the
  // refill at 12.
  world->play(12);
  EXPECT_EQ(events("show", "voskadicon"), 2);
}

// ---- interstitials ---------------------------------------------------------------------------

TEST_F(HouseAdViews, InterstitialCloseUnlocksAfterFiveSecondsOfRealTimeWhilePausedWithTheRingInFifths) {
  world->bsl->canShowAd = true;
  // At this scale the five seconds below are only 0.05 s of game time, so a lock counting scaled
  // time would still be shut at the end.
  engine().time().timeScale = 0.01f;  // the game paused
  v().ShowInterstitialAd();
  qv::VoskAdsInterstitial* view = only<qv::VoskAdsInterstitial>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Components.AdImage->texture, v().interstitialAdImage);
  std::vector<float> ring;
  // Each round checks the lock before its second passes, so the button is seen locked at 0, 1, 2,
  // 3 and 4 s and open only after the loop.
  for (int second = 1; second <= 5; ++second) {
    EXPECT_FALSE(view->Components.CloseBtn->interactable) << "locked before " << second << " s";
    view->Components.CloseBtn->click();  // a press while locked does nothing
    world->play(1.0);
    ring.push_back(view->Components.CloseFill->fillAmount);
  }
  // Compared exactly, so the ring has to move in whole fifths, one per second.
  EXPECT_EQ(ring, (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
  EXPECT_TRUE(view->Components.CloseBtn->interactable);
  EXPECT_EQ(only<qv::VoskAdsInterstitial>(), view) << "the early presses closed nothing";

  const int loadsBefore = world->sdk->count("loadInterstitial");
  view->Components.CloseBtn->click();
  // The view and its texture are looked for only after a frame, when the close has taken effect.
  world->w.frames(1);
  EXPECT_EQ(only<qv::VoskAdsInterstitial>(), nullptr);
  EXPECT_EQ(v().interstitialAdImage, nullptr);
  EXPECT_FALSE(world->bsl->canShowAd) << "closing restarts the pacing timer";
  // Closing a house interstitial must not set off a network load; the count taken before the click
  // makes loads from start-up irrelevant.
  EXPECT_EQ(world->sdk->count("loadInterstitial"), loadsBefore);
}

TEST_F(HouseAdViews, InterstitialVideoCountsDownShowsItsEndCardAndReplays) {
  world->bsl->canShowAd = true;
  ASSERT_TRUE(v().ShowInterstitialVideoAd());
  qv::VoskAdsInterstitialVideo* view = only<qv::VoskAdsInterstitialVideo>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->LoaderPanel->activeSelf());
  EXPECT_FALSE(view->Components.CloseBtn->object().activeSelf()) << "no close while loading";
  // Until playback starts the loader covers the view, so the checks on the running state have to
  // wait for this flag.
  ASSERT_TRUE(world->until([&] { return view->adStarted; }, 10));
  EXPECT_FALSE(view->LoaderPanel->activeSelf());
  EXPECT_GT(view->videoMaxTimer, 0.0);
  // Until the end: the clip is the fixture's, however long it is.
  ASSERT_TRUE(world->until([&] { return view->ReplayButton->activeSelf(); }, 60));
  EXPECT_EQ(view->Components.AdImage->texture, v().interstitialAdImage)
      << "the still picture is the end card";
  EXPECT_FALSE(view->VideoTimer->object().activeSelf());
  // Short or long, the way out comes at the fifth second.
  ASSERT_TRUE(world->until([&] { return closeUsable(view->Components); }, 10));

  // Undoes the end card: replay button hidden, countdown back, video picture in place of the still
  // one. The close is the exception, since its lock is not started again.
  view->ReplayVideo();
  EXPECT_FALSE(view->ReplayButton->activeSelf());
  EXPECT_TRUE(view->VideoTimer->object().activeSelf());
  EXPECT_NE(view->Components.AdImage->texture, v().interstitialAdImage) << "back to the video's picture";
  EXPECT_TRUE(closeUsable(view->Components)) << "a close already offered stays";
  // A margin rather than zero, as the player need not report exactly 0 right after the restart.
  EXPECT_LT(view->player->currentTime(), 0.5) << "from the start";

  view->CloseInterstitial();
  world->w.frames(1);
  EXPECT_EQ(only<qv::VoskAdsInterstitialVideo>(), nullptr);
  EXPECT_FALSE(world->bsl->canShowAd);
}

// A full-screen video always has a way out after five seconds of real time: a clip
// shorter than that, and one that never becomes ready.
TEST_F(HouseAdViews, InterstitialVideoOffersItsCloseAfterFiveSecondsForAShortOrBrokenClip) {
  struct Case {
    const char* what;
    std::string clip;  // written over the cached clip
    bool plays;        // the lock then counts from the start of playback
  };
  const fs::path shortClip = fs::path(world->w.data.path()) / "short.webm";
  // True only if ffmpeg ran and succeeded. Otherwise the damaged clip is still tried, and the last
  // check of the test reports the gap.
  const bool haveShort =
      std::system(("ffmpeg -v error -y -f lavfi -i color=c=red:s=64x48:r=25:d=1 -c:v libvpx '" +
                   shortClip.string() + "'")
                      .c_str()) == 0;
  std::vector<Case> cases = {{"a damaged clip", "not a video at all", false}};
  if (haveShort) {
    // Reads the whole clip into memory, so both cases overwrite the cached file in the same way.
    std::ifstream in(shortClip, std::ios::binary);
    cases.push_back({"a one-second clip", std::string(std::istreambuf_iterator<char>(in), {}), true});
  }
  world->bsl->canShowAd = true;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The creative about to be shown: its clip replaced in the cache.
    ASSERT_TRUE(world->until([&] { return v().isInterstitialVideoAdReady; }));
    // Looked up anew in each round, because the rotation may have moved to another campaign or
    // clip since the last show.
    const auto* c = v().CurrentCampaign(AdTypes::INTERSTITIALVIDEO);
    ASSERT_NE(c, nullptr);
    const fs::path cached = *VoskAds::CachedFile(
        *c, (*c->interstitialVideoLink)[static_cast<std::size_t>(c->interstitialVideoCounter)]);
    // Truncation matters when the new bytes are fewer: no tail of the real clip may remain behind
    // them.
    std::ofstream(cached, std::ios::binary | std::ios::trunc) << k.clip;
    // True even for the damaged clip: the view goes up before the clip is known to play, which is
    // why it needs a way out.
    ASSERT_TRUE(v().ShowInterstitialVideoAd());
    qv::VoskAdsInterstitialVideo* view = only<qv::VoskAdsInterstitialVideo>();
    ASSERT_NE(view, nullptr);
    // However long the decoder takes to prepare it on a loaded machine: frames
    // slowly, so that the preparation stays well inside the first 5 s of play.
    for (int i = 0; k.plays && view->CloseTimer < 0.0f && i < 250; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      world->w.frames(1);
    }
    if (k.plays) ASSERT_GE(view->CloseTimer, 0.0f) << "the clip never started";
    // The two spans bracket the fifth second: locked at 4.8 s, open by 6.3 s. The slack after it
    // absorbs frames already run since the lock began.
    world->play(4.8);
    EXPECT_FALSE(closeUsable(view->Components)) << "still locked";
    world->play(1.5);
    EXPECT_TRUE(closeUsable(view->Components)) << "a way out after five seconds";
    view->CloseInterstitial();
    world->w.frames(1);
    EXPECT_EQ(only<qv::VoskAdsInterstitialVideo>(), nullptr);
    // The close has just restarted pacing; without this the next round's show would be refused.
    world->bsl->canShowAd = true;
  }
  EXPECT_TRUE(haveShort) << "ffmpeg could not make the short clip; only the damaged one was tried";
}

// ---- native video and video ------------------------------------------------------------------

TEST_F(HouseAdViews, NativeVideoMovesOnToTheNextGameAtTheEndOfEachClipReportingAsNative) {
  ASSERT_TRUE(v().ShowNativeVideoAd());
  qv::VoskAdsNativeVideo* view = only<qv::VoskAdsNativeVideo>();
  ASSERT_NE(view, nullptr);
  std::vector<std::string> games{view->appName};
  // Two more clips to their ends: the same panel plays the next campaign's.
  ASSERT_TRUE(world->until(
      [&] {
        // Adds a name only when it differs from the last one, so three entries mean two changes of
        // game. The third may be the first again, so a rotation of two games is enough.
        if (view->appName != games.back()) games.push_back(view->appName);
        return games.size() >= 3;
      },
      60));
  EXPECT_EQ(only<qv::VoskAdsNativeVideo>(), view);
  EXPECT_NE(games[0], games[1]) << "the rotation moves to another game";
  EXPECT_GE(events("show", "voskadnative"), 3) << "a new impression each time, reported as NATIVE";
  // The clip's events are filed under the native name alone; the space after the name in events()
  // keeps the two counts apart.
  EXPECT_EQ(events("show", "voskadnativevideo"), 0);
}

TEST_F(HouseAdViews, APositionedVideoKeepsItsPlaceFromOneVideoToTheNext) {
  v().ShowVideoWithPosition(100, 200);
  qv::VoskAdsVideo* view = only<qv::VoskAdsVideo>();
  ASSERT_NE(view, nullptr);
  const int shown = events("show", "voskadvideo");
  // A new impression marks the next video, as the view itself is the same object and cannot show
  // the change.
  ASSERT_TRUE(world->until([&] { return events("show", "voskadvideo") > shown; }, 60)) << "the next video";
  EXPECT_EQ(only<qv::VoskAdsVideo>(), view);
  // Unlike a show deferred until ready, which loses its position, a view already placed hands 100,
  // 200 on to its next video.
  EXPECT_TRUE(view->withPosition);
  EXPECT_EQ(view->VideoObject->position, glm::vec2(100, 200));
  EXPECT_EQ(view->Pos, glm::vec2(100, 200));
}

TEST_F(HouseAdViews, PositionedNativeAsFirstNativeShowsTheServicesPicturesThere) {
  ASSERT_TRUE(v().ShowNativeAdWithPosition(300, 400));
  qv::VoskAdsNative* view = only<qv::VoskAdsNative>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Components.Icon->texture, v().nativeIcon);
  EXPECT_EQ(view->Components.AdImage->texture, v().nativeAdImage);
  // Needed beside the comparison above, which two null textures would also pass.
  ASSERT_NE(v().nativeAdImage, nullptr);
  EXPECT_EQ(view->NativeObject->position, glm::vec2(300, 400));
  EXPECT_FALSE(view->Components.PromoText->text.empty()) << "the campaign's promo text";
}

// ---- reports and links -----------------------------------------------------------------------

TEST_F(HouseAdViews, EveryFormatReportsItsImpressionAndItsClickToAnalytics) {
  world->bsl->canShowAd = true;
  struct Case {
    const char* sdk;
    std::function<qv::VoskAdsView*()> show;
    std::function<eng::Button*(qv::VoskAdsView*)> download;
  };
  // Works on the concrete view type, so each row casts the base pointer down first; that cast must
  // name the type its own show lambda returned.
  auto data = [](auto* view) { return view->Components.DownloadBtn.get(); };
  // Each format's creative is prepared afresh first: the interstitial formats and
  // the native panel share their campaign's picture counter, so one show can move
  // another format on to a picture the cache does not hold yet.
  auto fresh = [&](void (VoskAds::*request)(), bool VoskAds::*ready) {
    (v().*request)();
    // The callers ignore this result: if a creative never becomes ready, the failure shows as a
    // null view in the loop below.
    return world->until([&] { return v().*ready; });
  };
  // No row closes its view, so pacing stays open from one interstitial to the other. The native
  // video has no row: it reports under the native name, and its impression would break that row's
  // count of exactly 1.
  const std::vector<Case> cases = {
      {"voskadicon",
       [&]() -> qv::VoskAdsView* {
         fresh(&VoskAds::RequestIconAd, &VoskAds::isIconAdReady);
         v().ShowIconAd();
         return only<qv::VoskAdsIcon>();
       },
       [&](qv::VoskAdsView* x) { return data(static_cast<qv::VoskAdsIcon*>(x)); }},
      {"voskadbanner",
       [&]() -> qv::VoskAdsView* {
         fresh(&VoskAds::RequestBanneAd, &VoskAds::isBannerAdReady);
         v().ShowBannerAd();
         return only<qv::VoskAdsBanner>();
       },
       [&](qv::VoskAdsView* x) { return data(static_cast<qv::VoskAdsBanner*>(x)); }},
      {"voskadinterstitialvideo",
       [&]() -> qv::VoskAdsView* {
         fresh(&VoskAds::RequestInterstitialVideoAd, &VoskAds::isInterstitialVideoAdReady);
         v().ShowInterstitialVideoAd();
         return only<qv::VoskAdsInterstitialVideo>();
       },
       [&](qv::VoskAdsView* x) { return data(static_cast<qv::VoskAdsInterstitialVideo*>(x)); }},
      {"voskadinterstitial",
       [&]() -> qv::VoskAdsView* {
         fresh(&VoskAds::RequestInterstitialAd, &VoskAds::isInterstitialAdReady);
         v().ShowInterstitialAd();
         return only<qv::VoskAdsInterstitial>();
       },
       [&](qv::VoskAdsView* x) { return data(static_cast<qv::VoskAdsInterstitial*>(x)); }},
      {"voskadnative",
       [&]() -> qv::VoskAdsView* {
         fresh(&VoskAds::RequestNativeAd, &VoskAds::isNativeAdReady);
         v().ShowNativeAd();
         return only<qv::VoskAdsNative>();
       },
       [&](qv::VoskAdsView* x) { return data(static_cast<qv::VoskAdsNative*>(x)); }},
      {"voskadvideo",
       [&]() -> qv::VoskAdsView* {
         // The video's button is found by searching the view's children instead of through
         // Components.
         fresh(&VoskAds::RequestVideoAd, &VoskAds::isVideoAdReady);
         v().ShowVideoAd();
         return only<qv::VoskAdsVideo>();
       },
       [&](qv::VoskAdsView* x) { return x->object().getComponentInChildren<eng::Button>(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sdk);
    qv::VoskAdsView* view = c.show();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(events("show", c.sdk), 1);
    eng::Button* button = c.download(view);
    ASSERT_NE(button, nullptr);
    // Opened pages pile up over the rows, so each click is measured as one more than before.
    const std::size_t opened = world->native->openedUrls.size();
    button->click();
    EXPECT_EQ(world->native->openedUrls.size(), opened + 1);
    EXPECT_EQ(world->native->openedUrls.back(), view->appURL);
    EXPECT_EQ(events("clicked", c.sdk), 1);
    // The click has to be the latest event recorded, so its game name cannot come from the
    // impression before it.
    const std::string& last = world->analytics->events.back();
    EXPECT_NE(last.find(view->appName), std::string::npos) << last;
  }
}

TEST_F(HouseAdViews, OpenUrlOpensWebLinksOnlyAndCountsNoClickForARefusal) {
  v().ShowIconAd();
  qv::VoskAdsIcon* view = only<qv::VoskAdsIcon>();
  ASSERT_NE(view, nullptr);
  struct Case {
    std::string url;
    bool opens;
  };
  // Only http and https pass, in upper or lower case. A missing host, a space or a line break is
  // refused even behind a valid scheme.
  const std::vector<Case> cases = {
      {"https://127.0.0.1:8765/store/12", true},
      {"http://127.0.0.1/store?id=1", true},
      {"HTTPS://127.0.0.1/upper-case-scheme", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"intent://store#Intent;end", false},
      {"ftp://127.0.0.1/app", false},
      {"", false},
      {"https://", false},
      {"https://127.0.0.1/a b", false},
      {"https://127.0.0.1/\nSet-Cookie", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Overwrites the link on one live view. No frame runs inside the loop, so the icon's timed
    // refill cannot put its own link back before OpenURL reads it.
    view->appURL = c.url;
    const int clicks = events("clicked", "voskadicon");
    // Cleared in each round, so a refusal logged for an earlier link cannot count for this one.
    world->log.clear();
    view->OpenURL();
    EXPECT_EQ(events("clicked", "voskadicon"), clicks + (c.opens ? 1 : 0));
    EXPECT_EQ(world->log.contains("was not opened"), !c.opens);
  }
}

// ---- the decorative rating ---------------------------------------------------------------------

TEST(VoskUtilsRating, ReviewCountsAreCutToOneDecimalInThousands) {
  // Cut, not rounded: 1099 is 1.099 thousand and gives 1.0, and 99999 gives 99.9 where rounding
  // would give 100.0.
  const std::pair<int, const char*> cases[] = {{1000, "(1.0K)"},   {1099, "(1.0K)"},   {1100, "(1.1K)"},
                                               {12345, "(12.3K)"}, {99999, "(99.9K)"}, {50050, "(50.0K)"}};
  for (const auto& [draw, text] : cases) EXPECT_EQ(VoskUtils::FormatRatingValue(draw), text) << draw;
}

TEST(VoskUtilsRating, DrawsStayInTheirRanges) {
  // The values are drawn at random, so many draws are tried and the first one out of range stops
  // the test.
  for (int i = 0; i < 2000; ++i) {
    const float fill = VoskUtils::GetAppRatingFill();
    ASSERT_GE(fill, 0.85f);
    ASSERT_LE(fill, 0.95f);
    const std::string value = VoskUtils::GetAppRatingValue();
    ASSERT_EQ(value.front(), '(');
    ASSERT_EQ(value.substr(value.size() - 2), "K)");
    // Skips the bracket, and parsing stops at the K: "(12.3K)" gives 12.3. The shape is checked
    // first, because stod throws on text with no number.
    const double thousands = std::stod(value.substr(1));
    ASSERT_GE(thousands, 1.0);
    ASSERT_LE(thousands, 99.9);
  }
}

}  // namespace
