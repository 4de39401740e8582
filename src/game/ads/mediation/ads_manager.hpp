// AdsManager: the kit's single door to advertising. Screens name a placement; the
// facade looks it up in OVLSettings and asks the mediation controller for a
// network interstitial, a house ad, or one of the two by the saved rotation counter.
#pragma once

#include <cstdint>
#include <string>

#include "game/shared/enums.hpp"

namespace Quorlin::Ovalon {

class AdsManager {
 public:
  AdsManager() = delete;

  // False only when the placement is not in the table.
  static bool ShowAds(Shared::PlacementNames placementName);
  static void ShowAdvertisement(Shared::PlacementNames placementName);
  static void ShowHouseAdvertisement(Shared::PlacementNames placementName);
  static void ShowHouseAdvertisementConditional(Shared::PlacementNames placementName);
  static void ShowBanner(Shared::PlacementNames placementName);
  static void HideBanner();
  // Asks the controller directly; false when there is no controller at all.
  static bool IsRewardVideoAvailable();
  static void ShowCrosspromoIcon();
  static void HideCrosspromoIcon();
  static void ShowCrosspromoVideo();
  static void HideCrosspromoVideo();
  static void ShowCrosspromoNativeAd();
  // Hides the native panel, after the same checks as ShowCrosspromoNativeAd.
  static void HideCrosspromoNativeAd();
  static void SceneLoadEvent(const std::string& CurrentScene, std::int32_t LevelIndex);
  static void LevelStartEvent(std::int32_t levelIndex);
  static void LevelCompletedEvent(std::int32_t levelIndex);
  static void LevelFailedEvent(std::int32_t levelIndex);

  static bool IsBSLAvailable();
  // Asks the controller to start when it is not initialised yet.
  static bool IsBSLInitialized();
};

}  // namespace Quorlin::Ovalon
