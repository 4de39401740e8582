// Platform stand-ins at work in frames of play allocate nothing once warmed up:
// the desktop ad stand-in's banner reload keeps its one banner and re-places it;
// the desktop analytics events of a level's end write the same bytes as a fresh
// document dumped whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"
#include "platform/analytics_settings.hpp"
#include "platform/desktop_ad_mediation_sdk.hpp"
#include "platform/desktop_analytics_service.hpp"
#include "support/temp_dir.hpp"

#include "support/counting_allocator.hpp"

namespace {

using platform::AdBannerSize;
using platform::AdMediationSdk;
using platform::AdSdkSettings;
using platform::DesktopAdMediationSdk;

struct StandInAllocationTest : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    engine.registerScene("Main", [](eng::Engine&, eng::Scene&) { return true; });
    ASSERT_TRUE(engine.loadSceneNow("Main"));
    sdk = &static_cast<DesktopAdMediationSdk&>(
        AdMediationSdk::install(engine, std::make_unique<DesktopAdMediationSdk>(engine, AdSdkSettings{})));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
  }
  // Loads a banner (0.5 s delay), shows it and answers the shown strip.
  eng::SceneObject* loadAndShow(AdBannerSize size, std::int32_t position) {
    sdk->loadBanner(size, position);
    frames(40);
    sdk->displayBanner();
    return sdk->banner();
  }

  eng::Engine engine;
  DesktopAdMediationSdk* sdk = nullptr;
  int bannerLoads = 0;
};

TEST_F(StandInAllocationTest, ABannerReloadKeepsItsOneBannerReplacesItAndAllocatesNothing) {
  sdk->bannerLoaded.add([this] { ++bannerLoads; });
  eng::SceneObject* first = loadAndShow(AdBannerSize::Banner, platform::kAdBannerTop);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(bannerLoads, 1);
  const eng::Text* label = first->getComponentInChildren<eng::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "Test Ad \xc2\xb7 banner 320x50");

  // Another size at the other edge: the same strip, re-placed and relabelled.
  eng::SceneObject* second = loadAndShow(AdBannerSize::Smart, platform::kAdBannerBottom);
  ASSERT_EQ(second, first);
  EXPECT_EQ(bannerLoads, 2);
  const auto* rect = second->getComponent<eng::UiLayout>();
  EXPECT_EQ(rect->anchorMin, glm::vec2(0.0f, 1.0f)) << "bottom, full width";
  EXPECT_EQ(rect->anchorMax, glm::vec2(1.0f, 1.0f));
  EXPECT_EQ(rect->size, glm::vec2(0.0f, 150.0f));
  EXPECT_EQ(second->getComponentInChildren<eng::Text>()->text, "Test Ad \xc2\xb7 banner smart");

#if !PS_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
#else
  // Each level asks for a banner again, the same one: its load, in a frame of play,
  // builds nothing.
  for (int round = 0; round < 3; ++round) {
    const long before = gAllocations.load();
    ASSERT_EQ(loadAndShow(AdBannerSize::Smart, platform::kAdBannerBottom), first);
    EXPECT_EQ(gAllocations.load() - before, 0) << "round " << round;
  }
  EXPECT_EQ(bannerLoads, 5);
#endif
}

using platform::AdAction;
using platform::AdKind;
using platform::DesktopAnalyticsService;
using platform::ProgressionStatus;
using Line = nlohmann::ordered_json;

// The lines of the analytics file, each with its time stamp taken out to put into
// the expected line.
std::vector<std::string> fileLines(const std::filesystem::path& file) {
  std::vector<std::string> out;
  const std::string all = eng::files::readText(file).value_or("");
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = all.find('\n', at);
    out.push_back(all.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

TEST(AnalyticsAllocations, EventsOfPlayAllocateNothingAndWriteWhatAWholeDumpWould) {
  eng::log::setEcho(false);
  testing_support::TempDir dir;
  eng::DataFolder::setOverride(dir.path());
  platform::AnalyticsSettings::instance().removeAllPlatforms();
  eng::Engine engine;
  DesktopAnalyticsService analytics(engine);
  analytics.initialize();
  const std::filesystem::path file = dir.path() / DesktopAnalyticsService::kFileName;

  struct Event {
    const char* name;
    std::function<void()> send;
    Line expected;  // without its time
  };
  const std::string invalidUtf8 = "Caf\xc3 \"Deluxe\"\n\x01";
  const std::vector<Event> events = {
      {"level won", [&] { analytics.progressionEvent(ProgressionStatus::Complete, "7"); },
       Line{{"event", "progression"}, {"status", "complete"}, {"progression", Line::array({"7"})}}},
      {"level failed", [&] { analytics.progressionEvent(ProgressionStatus::Fail, "12"); },
       Line{{"event", "progression"}, {"status", "fail"}, {"progression", Line::array({"12"})}}},
      {"scene started", [&] { analytics.progressionEvent(ProgressionStatus::Start, "GamePlay", "3"); },
       Line{{"event", "progression"}, {"status", "start"}, {"progression", Line::array({"GamePlay", "3"})}}},
      {"ad with escapes and invalid UTF-8",
       [&] { analytics.adEvent(AdAction::Clicked, AdKind::OfferWall, "voskadnative", invalidUtf8); },
       Line{{"event", "ad"},
            {"action", "clicked"},
            {"adType", "offerwall"},
            {"sdk", "voskadnative"},
            {"placement", invalidUtf8}}},
      {"ad", [&] { analytics.adEvent(AdAction::Show, AdKind::Banner, "voskadicon", "Foo"); },
       Line{{"event", "ad"},
            {"action", "show"},
            {"adType", "banner"},
            {"sdk", "voskadicon"},
            {"placement", "Foo"}}},
  };
  const auto expectLastLineIs = [&](const Event& e) {
    const std::vector<std::string> lines = fileLines(file);
    ASSERT_FALSE(lines.empty());
    const std::string& got = lines.back();
    ASSERT_EQ(got.rfind("{\"time\":\"", 0), 0u) << got;
    Line expected = {{"time", got.substr(9, 24)}};
    expected.update(e.expected);
    EXPECT_EQ(got, expected.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) << e.name;
  };
  for (const Event& e : events) {  // each shape once: the texts reach their sizes
    e.send();
    expectLastLineIs(e);
  }
#if PS_COUNT_ALLOCATIONS
  for (const Event& e : events) {
    const long before = gAllocations.load();
    e.send();
    EXPECT_EQ(gAllocations.load() - before, 0) << e.name;
    expectLastLineIs(e);
  }
#endif
  EXPECT_EQ(fileLines(file).size(), 1 + events.size() * (PS_COUNT_ALLOCATIONS ? 2 : 1))
      << "the start line first";

  // The data folder is made at the start; one removed later is made again.
  std::filesystem::remove_all(dir.path());
  events[0].send();
  EXPECT_EQ(fileLines(file).size(), 1u);
  expectLastLineIs(events[0]);
  eng::DataFolder::setOverride({});
}

}  // namespace
