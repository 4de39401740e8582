// The ad facade at a level's end allocates nothing for its messages: a network and
// a house placement, with the module logs on and off. (The lines' text is checked
// where ShowAds follows the placement table.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/ads/mediation/ads_manager.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/kit/flow/flow_world.hpp"
#include "game/kit/progress/save_data.hpp"

#include "support/counting_allocator.hpp"

namespace {

using Quorlin::Brisola::Brisola;
using Quorlin::Ovalon::AdsManager;
using Quorlin::Ovalon::SaveData;
using Quorlin::Shared::PlacementNames;
using Quorlin::Shared::PlacementTypes;
using Quorlin::Shared::SharedUtils;

// Answers the facade without recording (a record would allocate): a house video is
// ready, a network interstitial shows.
struct QuietBrisola : Brisola {
  int shown = 0;
  bool ShowInterstitial() override { return ++shown > 0; }
  void HideBanner() override {}
  bool ShowCrosspromoInterstitialVideo() override { return ++shown > 0; }
};

TEST(AdsManagerAllocations, PlacementMessagesAllocateNothingWithLogsOnOrOff) {
#if !PS_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
#else
  flow_testing::FlowWorld w;
  eng::log::setEcho(false);
  w.settings().EnableAdvertisements = true;
  w.settings().EnableCrossPromo = true;
  w.settings().AdPlacement = {
      {true, PlacementNames::MainMenu, PlacementTypes::Network},
      {true, PlacementNames::PauseScreen, PlacementTypes::CrossPromo},
      {false, PlacementNames::LoadingScreen, PlacementTypes::Network},
  };
  SaveData::Instance = std::make_shared<SaveData>();
  auto* bsl = w.engine->createObject("Brisola")->addComponent<QuietBrisola>();
  bsl->IsInitialized = true;
  const struct {
    const char* row;
    PlacementNames placement;
    int shows;
  } cases[] = {
      {"network", PlacementNames::MainMenu, 1},
      {"house", PlacementNames::PauseScreen, 1},
      {"placement not used", PlacementNames::LoadingScreen, 0},
  };
  for (const bool logs : {true, false}) {
    SharedUtils::EnableLogs = logs;
    for (const auto& c : cases) {
      const int shownBefore = bsl->shown;
      const long before = gAllocations.load();
      EXPECT_TRUE(AdsManager::ShowAds(c.placement));
      SharedUtils::ShowMessage_BSL("GameAnalytics: Level Win -> Level : ", "12");
      EXPECT_EQ(gAllocations.load() - before, 0) << c.row << (logs ? ", logs on" : ", logs off");
      EXPECT_EQ(bsl->shown - shownBefore, c.shows) << c.row;
    }
  }
#endif
}

}  // namespace
