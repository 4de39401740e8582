// Platform stand-ins at work in frames of play allocate nothing once warmed up:
// the desktop ad stand-in's banner reload keeps its one banner and re-places it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"
#include "platform/desktop_ad_mediation_sdk.hpp"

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

}  // namespace
