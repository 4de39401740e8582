// A whole autoplay journey against the sample backend with a placement table that
// gives the level endings to house ads and a region outside the EEA: house
// interstitials come once the pacing timer allows, the bot closes each after its
// lock as a player would, and analytics hears every impression.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/files.hpp"
#include "support/devbackend_process.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::BinaryRun;
using testing_support::DevBackendProcess;

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

constexpr const char* kShown = "Ovalon: Show CrossPromo Interstitial Called ----------> Placement Name : ";
constexpr const char* kVideoShown =
    "Ovalon: Show CrossPromo Interstitial Video Called ----------> Placement Name : ";
constexpr const char* kClosed = "autoplay: closing the house interstitial of ";

BinaryRun journey(const DevBackendProcess& backend, const testing_support::TempDir& data,
                  std::vector<std::string> extra) {
  std::vector<std::string> args{"--headless", "--frames",
                                "200000",     "--strict",
                                "--set",      "OVLSettings.EnableLogs=true",
                                "--backend",  backend.url(),
                                "--probe",    backend.url("/probe"),
                                "--region",   backend.url(),
                                "--autoplay", "win,win,win,win,win,lose,menu"};
  args.insert(args.end(), extra.begin(), extra.end());
  return testing_support::runBinary(args, {"SDL_AUDIODRIVER=dummy", "PERFECT_SPOT_OFFLINE=0"}, data.path());
}

struct Case {
  const char* what;
  std::vector<std::string> extra;
  const char* shownLine;
  const char* analyticsName;
};

TEST(HouseAdsRun, LevelEndingsShowHouseInterstitialsThatTheBotClosesAfterTheirLock) {
  const std::vector<Case> cases = {
      {"still interstitials (the video format off)",
       {"--set", "BSLSettings.enableIntersitialVideoAd=false"},
       kShown,
       "voskadinterstitial\""},
      {"interstitial videos first", {}, kVideoShown, "voskadinterstitialvideo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DevBackendProcess backend(
        PS_DEVBACKEND_PATH,
        {"--faults", PS_SOURCE_ROOT "/tools/devbackend/scenarios/house_ads_at_level_end.json"});
    ASSERT_TRUE(backend.listening()) << backend.output();
    testing_support::TempDir data;
    const BinaryRun r = journey(backend, data, c.extra);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("autoplay: plan done"), std::string::npos);
    EXPECT_NE(r.output.find("Region Status : NotInEEA"), std::string::npos);
    // The first ending comes before the timer allows; later ones get house ads.
    EXPECT_NE(r.output.find("Cannot show crosspromo interstitial before 30 seconds !"), std::string::npos);
    const std::size_t shown = count(r.output, c.shownLine);
    EXPECT_GE(shown, 2u) << r.output;
    EXPECT_EQ(count(r.output, c.shownLine + std::string("LevelComplete")) +
                  count(r.output, c.shownLine + std::string("LevelFailed")),
              shown);
    EXPECT_EQ(count(r.output, kClosed), shown) << "every house interstitial closed by the bot";
    // Each close comes after its show, and the next show after that close.
    std::size_t at = 0;
    for (std::size_t i = 0; i < shown; ++i) {
      at = r.output.find(c.shownLine, at);
      const std::size_t closed = r.output.find(kClosed, at);
      ASSERT_NE(closed, std::string::npos);
      EXPECT_LT(closed, r.output.find(c.shownLine, at + 1)) << "closed before the next one";
      at = closed;
    }
    const auto analytics = eng::files::readText(data / "analytics.jsonl");
    ASSERT_TRUE(analytics) << r.output;
    EXPECT_EQ(count(*analytics, c.analyticsName), shown) << *analytics;
  }
}

}  // namespace
