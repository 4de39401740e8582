// Game analytics on desktop: one JSON line per event in the data folder's
// analytics file, nothing before the start, keys only in masked form, the size
// cap that drops the oldest half, and no other file changed through the log's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "platform/analytics_settings.hpp"
#include "platform/desktop_analytics_service.hpp"
#include "support/hostile_files.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::AdAction;
using platform::AdKind;
using platform::AnalyticsService;
using platform::AnalyticsSettings;
using platform::DesktopAnalyticsService;
using platform::ProgressionStatus;

// Drives the desktop analytics service and judges it by the file and log it leaves behind. The
// fixture points the data folder at a temporary directory and fills the shared settings with
// made-up keys before each test. Tests then start the service, either the engine's own or one
// built with a small size cap, send events and read the file back through lines() or text(). The
// settings and the folder override outlive a single test, so TearDown clears both.
constexpr const char* kGameKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kSecretKey = "fedcba9876543210fedcba9876543210fedcba98";
// The iOS entry gets this key but no secret key, which is how the "(empty)" form in the masked
// output is reached.
constexpr const char* kIosGameKey = "99998888777766665555444433332222";

struct DesktopAnalyticsTest : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    eng::DataFolder::setOverride(dir.path());
    AnalyticsSettings& s = AnalyticsSettings::instance();
    // The settings are one shared instance, so leftovers must go first: only then are indexes 0
    // and 1 below the Android and iOS entries just added.
    s.removeAllPlatforms();
    s.addPlatform(platform::AnalyticsPlatform::Android);
    s.addPlatform(platform::AnalyticsPlatform::iOS);
    s.platforms[0].gameKey = kGameKey;
    s.platforms[0].secretKey = kSecretKey;
    s.platforms[1].gameKey = kIosGameKey;
  }
  void TearDown() override {
    AnalyticsSettings::instance().removeAllPlatforms();
    eng::DataFolder::setOverride({});
  }

  fs::path file() const { return dir / DesktopAnalyticsService::kFileName; }
  // When the file cannot be read this gives empty text, and lines() then returns no entries
  // instead of failing.
  std::string text() const { return eng::files::readText(file()).value_or(""); }
  // Every line parsed, without its time stamp (checked apart).
  std::vector<nlohmann::json> lines() const {
    std::vector<nlohmann::json> out;
    const std::string all = text();
    std::size_t at = 0;
    while (at < all.size()) {
      const std::size_t end = all.find('\n', at);
      // Parsing runs with exceptions off, so a broken line becomes a value that is not an object
      // and fails the check below with its number and text. Without a final newline, end is npos
      // and substr simply takes the rest.
      auto j = nlohmann::json::parse(all.substr(at, end - at), nullptr, false);
      EXPECT_TRUE(j.is_object()) << "line " << out.size() << ": " << all.substr(at, end - at);
      if (j.is_object()) {
        EXPECT_TRUE(j.contains("time") && j["time"].is_string() && j["time"].get<std::string>().size() == 24)
            << j.dump();
        // The time differs on each run; with it gone a whole line can be compared with fixed JSON.
        j.erase("time");
      }
      out.push_back(j);
      // Needed for a last line without a newline: npos + 1 wraps to 0 and the loop would start
      // again from the top.
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return out;
  }

  // Declared first and so destroyed last, after the engine and whatever services it still holds.
  testing_support::TempDir dir;
  eng::Engine engine;
  eng::LogCapture log;
};

TEST_F(DesktopAnalyticsTest, WritesOneJsonLinePerEventAfterTheStart) {
  auto& analytics = AnalyticsService::of(engine);
  ASSERT_NE(dynamic_cast<DesktopAnalyticsService*>(&analytics), nullptr)
      << "the desktop stand-in is the default";

  analytics.progressionEvent(ProgressionStatus::Start, "1");
  analytics.adEvent(AdAction::Show, AdKind::Banner, "voskadicon", "Foo");
  EXPECT_FALSE(eng::files::exists(file())) << "nothing before the start";
  EXPECT_EQ(log.count("before initialize is dropped"), 1) << "one warning, not one per event";

  analytics.initialize();
  EXPECT_TRUE(analytics.isInitialized());
  analytics.progressionEvent(ProgressionStatus::Start, "GamePlay", "3");
  analytics.progressionEvent(ProgressionStatus::Complete, "3");
  analytics.progressionEvent(ProgressionStatus::Fail, "4");
  analytics.adEvent(AdAction::Show, AdKind::Interstitial, "voskadinterstitialvideo", "Foo");
  analytics.adEvent(AdAction::Clicked, AdKind::OfferWall, "voskadnative", "Bar \"Deluxe\"");

  const auto got = lines();
  // One line for the start plus the five events after it; the two sent earlier must not turn up
  // late.
  ASSERT_EQ(got.size(), 6u) << text();
  EXPECT_EQ(got[0]["event"], "initialize");
  EXPECT_EQ(got[0]["configObject"], false);
  // Whole objects are compared, so an extra field fails as surely as a wrong one. Two names give a
  // two-element array, a single name an array of one.
  EXPECT_EQ(got[1], nlohmann::json::parse(
                        R"({"event":"progression","status":"start","progression":["GamePlay","3"]})"));
  EXPECT_EQ(got[2],
            nlohmann::json::parse(R"({"event":"progression","status":"complete","progression":["3"]})"));
  EXPECT_EQ(got[3], nlohmann::json::parse(R"({"event":"progression","status":"fail","progression":["4"]})"));
  EXPECT_EQ(got[4], nlohmann::json::parse(R"({"event":"ad","action":"show","adType":"interstitial",
                                              "sdk":"voskadinterstitialvideo","placement":"Foo"})"));
  // The quotes inside the placement check escaping: written raw, they would break the line's JSON.
  EXPECT_EQ(got[5], nlohmann::json::parse(R"({"event":"ad","action":"clicked","adType":"offerwall",
                                              "sdk":"voskadnative","placement":"Bar \"Deluxe\""})"));
}

TEST_F(DesktopAnalyticsTest, KeysAppearOnlyMaskedInTheFileAndTheLog) {
  // With this component in the scene the start line says true for configObject; the test above,
  // without it, expects false.
  auto* config = engine.createObject("GameAnalytics")->addComponent<platform::AnalyticsConfigObject>();
  ASSERT_NE(config, nullptr);
  AnalyticsService::of(engine).initialize();

  const auto got = lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["configObject"], true);
  // The literal needs its own delimiter j, because the masked keys contain )" and that would end a
  // plain raw string.
  EXPECT_EQ(got[0]["platforms"], nlohmann::json::parse(R"j([
      {"platform":"Android","gameKey":"0123…(32 chars)","secretKey":"fedc…(40 chars)"
},
      {"platform":"iOS","gameKey":"9999…(32 chars)","secretKey":"(empty)"}])j"));
  EXPECT_TRUE(log.contains("Android game key 0123…(32 chars)"));
  // The mask shows the first four characters, so the search skips them: for the first key it looks
  // for "456789abcdef".
  for (const std::string secret : {kGameKey, kSecretKey, kIosGameKey}) {
    // Any long enough piece of a key would do as well as the key itself.
    const std::string piece = secret.substr(4, 12);
    EXPECT_EQ(text().find(piece), std::string::npos) << "file holds part of " << secret;
    for (const auto& l : log.lines()) EXPECT_EQ(l.text.find(piece), std::string::npos) << l.text;
  }
}

TEST_F(DesktopAnalyticsTest, PastTheCapTheOldestHalfOfTheLinesIsDropped) {
  constexpr std::uint64_t kCap = 2000;
  DesktopAnalyticsService analytics(engine, kCap);
  const fs::path save = dir / "SavedGame.json";
  ASSERT_TRUE(eng::files::writeAtomic(save, std::string_view("{\"Level\":2}")));
  analytics.initialize();
  std::vector<std::string> sent;
  for (int i = 0; i < 60; ++i) {
    sent.push_back(std::to_string(i));
    analytics.progressionEvent(ProgressionStatus::Start, sent.back());
    // Checked after each event, so the trim has to come with the write that would cross the cap,
    // not at some later time.
    ASSERT_LE(fs::file_size(file()), kCap) << "after event " << i;
  }
  const auto got = lines();
  ASSERT_GE(got.size(), 10u);
  // What is left is the newest run of events, without a gap, ending with the last one.
  const std::size_t first = sent.size() - got.size();
  EXPECT_GT(first, 0u) << "the cap was reached";
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i]["progression"][0], sent[first + i]) << "line " << i;
  EXPECT_TRUE(log.contains("dropped its oldest"));

  // One trim drops half: right after a trim about half the cap is in use.
  const std::size_t lineSize = text().size() / got.size();
  EXPECT_GE(got.size() * lineSize, kCap / 2 - 2 * lineSize);
  EXPECT_EQ(eng::files::readText(save), "{\"Level\":2}");
  EXPECT_TRUE(eng::files::listTemporaries(file()).empty());
}

TEST_F(DesktopAnalyticsTest, AHalfLineOfACrashedRunIsEndedBeforeTheNextEvent) {
  // The piece has no newline, as if the write had been cut off in the middle.
  ASSERT_TRUE(eng::files::appendFile(file(), "{\"event\":\"progression\",\"sta", 1000).ok());
  auto& analytics = AnalyticsService::of(engine);
  analytics.initialize();
  analytics.progressionEvent(ProgressionStatus::Fail, "2");
  const std::string all = text();
  // With no newline at all, npos + 1 gives 0, which the next check catches.
  const auto second = all.find('\n') + 1;
  ASSERT_NE(second, 0u);
  // Line one is the broken piece, line two the start and line three the event; had the start been
  // glued to the piece, the event would not be found here.
  EXPECT_EQ(nlohmann::json::parse(all.substr(all.find('\n', second) + 1), nullptr, false)["progression"][0],
            "2")
      << all;
}

TEST_F(DesktopAnalyticsTest, NothingIsWrittenThroughAHostileAnalyticsFile) {
  const fs::path save = dir / "SavedGame.json";
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"link to the save", [&] { fs::create_symlink(save, file()); }},
      {"second name of the save", [&] { fs::create_hard_link(save, file()); }},
      {"folder", [&] { fs::create_directories(file() / "inside"); }},
  };
  for (const Case& c : cases) {
    // For a link this removes the link and not the save it points to. The save is then written
    // anew, so each case starts from the same content.
    fs::remove_all(file());
    ASSERT_TRUE(eng::files::writeAtomic(save, std::string_view("{\"Level\":2}")));
    c.make();
    eng::LogCapture caught;
    // Ten events go well past 100 bytes, so both appending and trimming would be due if the file
    // were accepted.
    DesktopAnalyticsService analytics(engine, 100);
    analytics.initialize();
    for (int i = 0; i < 10; ++i) analytics.progressionEvent(ProgressionStatus::Start, std::to_string(i));
    EXPECT_EQ(eng::files::readText(save), "{\"Level\":2}") << c.name;
    EXPECT_EQ(caught.count(file().string()), 2)
        << c.name << ": the start line and one warning naming the file";
  }
  // The engine's hostile table: each is refused at once (a FIFO never stalls).
  for (const auto& hostile : testing_support::hostileFiles()) {
    if (hostile.needsUnprivileged) continue;  // permissions: the file reader's own test covers them
    fs::remove_all(file());
    hostile.make(file(), DesktopAnalyticsService::kMaxBytes);
    DesktopAnalyticsService analytics(engine);
    analytics.initialize();
    analytics.progressionEvent(ProgressionStatus::Start, "1");
    // Of the table's files only this one is checked for content: the start and the event make two
    // lines. For the others it is enough that the calls return.
    if (std::string(hostile.name) == "oversized") {
      EXPECT_EQ(lines().size(), 2u) << "an oversized file starts afresh";
    }
  }
}

}  // namespace
