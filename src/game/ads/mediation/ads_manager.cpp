// AdsManager: guards, the placement decision, the rotation counter and the
// pass-through of banner, house-ad and analytics requests.
#include "game/ads/mediation/ads_manager.hpp"

#include "engine/core/enum_names.hpp"
#include "engine/core/log.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/kit/progress/save_data.hpp"
#include "game/shared/shared_utils.hpp"

namespace Quorlin::Ovalon {

using Brisola::Brisola;
using Shared::PlacementNames;
using Shared::PlacementTypes;
using Shared::SharedUtils;

namespace {

// Takes ad and analytics requests from game code and passes them to the Brisola controller once
// the guards and the settings allow it. ShowAds looks a placement up and branches by its type to a
// network ad, a house ad or a rotation between them; a house ad that cannot show falls back to the
// network. The only state kept between calls is the rotation counter in the save record.
std::string nameOf(PlacementNames p) { return std::string(eng::enumName(p)); }

// The order matters: with no controller the first test warns and the second never runs. A pass
// also proves that Instance() is not null, which the callers rely on when they dereference it.
bool guardsPass() { return AdsManager::IsBSLAvailable() && AdsManager::IsBSLInitialized(); }

}  // namespace

bool AdsManager::IsBSLAvailable() {
  if (Brisola::Instance()) return true;
  SharedUtils::ShowWarning_OVL("Brisola Instance Not Available !");
  return false;
}

// A failed check also asks the controller to start. The request that met it is dropped, not
// queued, and a later one can pass once start-up is done.
bool AdsManager::IsBSLInitialized() {
  Brisola* b = Brisola::Instance();
  if (b && b->IsInitialized) return true;
  SharedUtils::ShowWarning_OVL("Brisola Instance Not Initialized !");
  if (b) b->Initialize();
  return false;
}

// True means that the placement is in the table, not that an ad appeared: disabled ads, an unused
// placement or a failed guard also end in true.
bool AdsManager::ShowAds(PlacementNames placementName) {
  const auto placement = OVLSettings::GetPlacementByName(placementName);
  if (!placement) {
    SharedUtils::ShowWarning_OVL("Placement not defined for " + nameOf(placementName) + " in OVLSettings !");
    return false;
  }
  if (!OVLSettings::IsAdvertisementsEnabled()) {
    SharedUtils::ShowWarning_OVL("Ads are turned off for this Project !");
  } else if (!placement->Use) {
    SharedUtils::ShowMessage_OVL("Ads are turned off for this Placement !");
  } else {
    switch (placement->PlacementType) {
      case PlacementTypes::Network:
        ShowAdvertisement(placement->PlacementName);
        break;
      case PlacementTypes::CrossPromo:
        ShowHouseAdvertisement(placement->PlacementName);
        break;
      case PlacementTypes::Both:
        ShowHouseAdvertisementConditional(placement->PlacementName);
        break;
    }
  }
  return true;
}

// The controller's answer is not passed on. Inside the interstitial gap nothing shows; with no ad
// loaded, the call only requests one for later.
void AdsManager::ShowAdvertisement(PlacementNames placementName) {
  if (!guardsPass()) return;
  SharedUtils::ShowMessage_OVL("Show Advertisement Called ----------> Placement Name : ",
                               eng::enumName(placementName));
  Brisola::Instance()->ShowInterstitial();
}

// With cross promotion off this returns without falling back to a network ad.
// ShowHouseAdvertisementConditional tests the same switch itself because it does want that
// fallback.
void AdsManager::ShowHouseAdvertisement(PlacementNames placementName) {
  if (!OVLSettings::IsCrossPromoEnabled() || !guardsPass()) return;
  Brisola* b = Brisola::Instance();
  const char* shown = nullptr;
  // The video is tried first and the still image only if the video did not show. If both refuse,
  // the network ad is tried, but it waits on the same interstitial gap, so a closed gap stops all
  // three.
  if (b->ShowCrosspromoInterstitialVideo())
    shown = "Show CrossPromo Interstitial Video Called ----------> Placement Name : ";
  else if (b->ShowCrosspromoInterstitial())
    shown = "Show CrossPromo Interstitial Called ----------> Placement Name : ";
  if (!shown) {
    ShowAdvertisement(placementName);
    return;
  }
  // Done only after a house ad is up, so the fallback to a network ad leaves the banner alone.
  HideBanner();
  SharedUtils::ShowMessage_OVL(shown, eng::enumName(placementName));
}

void AdsManager::ShowHouseAdvertisementConditional(PlacementNames placementName) {
  if (!OVLSettings::IsCrossPromoEnabled()) {
    ShowAdvertisement(placementName);
    return;
  }
  if (!guardsPass()) return;
  auto& save = SaveData::Instance;
  if (!save) {
    // The counter lives in the save record; without one there is nothing to rotate.
    eng::log::error("AdsManager: no live save record for the house-ad rotation (InitializeGame first)");
    return;
  }
  // A fresh counter of 0 gives a house ad, 1 to 4 network ads, 5 a house ad and 6 a network ad,
  // after which it returns to 1 and not to 0. House ads therefore fall on calls 1, 6, 12, 18 and
  // so on.
  const std::int32_t c = save->VoskAdsConditionalCounter;
  if (c % 5 == 0)
    ShowHouseAdvertisement(placementName);
  else
    ShowAdvertisement(placementName);
  // The counter moves on whether or not an ad was really shown.
  save->VoskAdsConditionalCounter = c >= 6 ? 1 : c + 1;
  // On the helper thread, in order: this runs in the frames that open the win panel
  // and the next level's menu, which should not wait for the disk.
  OVL_SaveSystem::SaveProgressInBackground();
}

void AdsManager::ShowBanner(PlacementNames placementName) {
  if (!guardsPass()) return;
  SharedUtils::ShowMessage_OVL("Show Banner Called ----------> Placement Name : ",
                               eng::enumName(placementName));
  Brisola::Instance()->ShowBanner();
}

void AdsManager::HideBanner() {
  if (!guardsPass()) return;
  SharedUtils::ShowMessage_OVL("Hide Banner Called ---------->");
  Brisola::Instance()->HideBanner();
}

// Skips the guards, so asking neither logs a warning nor starts the controller.
bool AdsManager::IsRewardVideoAvailable() {
  Brisola* b = Brisola::Instance();
  return b && b->IsRewardedVideoAvailable();
}

void AdsManager::ShowCrosspromoIcon() {
  // The guards run first here, so this call can start the controller even with cross promotion
  // off; the native-ad pair tests the switch first and then leaves the controller alone.
  if (!guardsPass() || !OVLSettings::IsCrossPromoEnabled()) return;
  SharedUtils::ShowMessage_OVL("Show Crosspromo Icon Called ---------->");
  Brisola::Instance()->ShowCrosspromoIcon();
}

void AdsManager::HideCrosspromoIcon() {
  if (!guardsPass() || !OVLSettings::IsCrossPromoEnabled()) return;
  SharedUtils::ShowMessage_OVL("Hide Crosspromo Icon Called ---------->");
  Brisola::Instance()->HideCrosspromoIcon();
}

void AdsManager::ShowCrosspromoVideo() {
  if (!guardsPass() || !OVLSettings::IsCrossPromoEnabled()) return;
  SharedUtils::ShowMessage_OVL("Show Crosspromo Video Called ---------->");
  Brisola::Instance()->ShowCrosspromoVideo();
}

void AdsManager::HideCrosspromoVideo() {
  if (!guardsPass() || !OVLSettings::IsCrossPromoEnabled()) return;
  SharedUtils::ShowMessage_OVL("Hide Crosspromo Video Called ---------->");
  Brisola::Instance()->HideCrosspromoVideo();
}

void AdsManager::ShowCrosspromoNativeAd() {
  if (!OVLSettings::IsCrossPromoEnabled() || !guardsPass()) return;
  SharedUtils::ShowMessage_OVL("Show Crosspromo NativeAd Called ---------->");
  Brisola* b = Brisola::Instance();
  // The still panel is the fallback for when the native video is not ready.
  if (!b->ShowCrosspromoNativeVideoAd()) b->ShowCrosspromoNativeAd();
}

void AdsManager::HideCrosspromoNativeAd() {
  if (!OVLSettings::IsCrossPromoEnabled() || !guardsPass()) return;
  SharedUtils::ShowMessage_OVL("Hide Crosspromo NativeAd Called ---------->");
  Brisola::Instance()->HideCrosspromoNativeAd();
}

// Like the level events below, this is lost if the guards fail; nothing is stored for sending
// later.
void AdsManager::SceneLoadEvent(const std::string& CurrentScene, std::int32_t LevelIndex) {
  if (guardsPass()) Brisola::Instance()->SceneLoadEvent(CurrentScene, LevelIndex);
}

void AdsManager::LevelStartEvent(std::int32_t levelIndex) {
  if (guardsPass()) Brisola::Instance()->LevelStartEvent(levelIndex);
}

void AdsManager::LevelCompletedEvent(std::int32_t levelIndex) {
  if (guardsPass()) Brisola::Instance()->LevelWinEvent(levelIndex);
}

void AdsManager::LevelFailedEvent(std::int32_t levelIndex) {
  if (guardsPass()) Brisola::Instance()->LevelFailedEvent(levelIndex);
}

}  // namespace Quorlin::Ovalon
