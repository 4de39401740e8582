// A whole autoplay journey against the sample backend with a placement table that
// gives the level endings to house ads and a region outside the EEA: house
// interstitials come once the pacing timer allows, the bot closes each after its
// lock as a player would, and analytics hears every impression.
#include <gtest/gtest.h>

#include <algorithm>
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
  const char* shownLine;  // the format the run prefers
};

TEST(HouseAdsRun, LevelEndingsShowHouseInterstitialsThatTheBotClosesAfterTheirLock) {
  const std::vector<Case> cases = {
      {"still interstitials (the video format off)",
       {"--set", "BSLSettings.enableIntersitialVideoAd=false"},
       kShown},
      {"interstitial videos first", {}, kVideoShown},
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
    // The preferred format shows; when its next creative is still downloading the
    // facade takes the still interstitial instead (a loaded machine), so both count.
    const std::size_t still = count(r.output, kShown), videos = count(r.output, kVideoShown);
    EXPECT_GE(count(r.output, c.shownLine), 1u) << r.output;
    EXPECT_GE(still + videos, 2u) << r.output;
    EXPECT_EQ(count(r.output, std::string(kShown) + "LevelComplete") +
                  count(r.output, std::string(kShown) + "LevelFailed") +
                  count(r.output, std::string(kVideoShown) + "LevelComplete") +
                  count(r.output, std::string(kVideoShown) + "LevelFailed"),
              still + videos)
        << "only the level endings have house ads";
    EXPECT_EQ(count(r.output, kClosed), still + videos) << "every house interstitial closed by the bot";
    // Each close comes after its show, and the next show after that close.
    std::vector<std::size_t> shows;
    for (const char* line : {kShown, kVideoShown})
      for (auto at = r.output.find(line); at != std::string::npos; at = r.output.find(line, at + 1))
        shows.push_back(at);
    std::sort(shows.begin(), shows.end());
    for (std::size_t i = 0; i < shows.size(); ++i) {
      const std::size_t closed = r.output.find(kClosed, shows[i]);
      ASSERT_NE(closed, std::string::npos);
      if (i + 1 < shows.size()) EXPECT_LT(closed, shows[i + 1]) << "closed before the next one";
    }
    const auto analytics = eng::files::readText(data / "analytics.jsonl");
    ASSERT_TRUE(analytics) << r.output;
    EXPECT_EQ(count(*analytics, "\"voskadinterstitial\""), still) << *analytics;
    EXPECT_EQ(count(*analytics, "\"voskadinterstitialvideo\""), videos) << *analytics;
  }
}

}  // namespace
