// Registers the flow room's components and records with their authored fields.
#include "game/kit/flow/flow_components.hpp"

#include <typeindex>

#include "engine/io/component_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"
#include "game/kit/flow/fade_events.hpp"
#include "game/kit/flow/fade_system.hpp"
#include "game/kit/flow/game_manager.hpp"
#include "game/kit/flow/ovl_game_play.hpp"
#include "game/kit/flow/ovl_interface_controller.hpp"
#include "game/kit/flow/ovl_loading_screen.hpp"
#include "game/kit/flow/ovl_main_menu.hpp"
#include "game/kit/flow/ovl_splash_screen.hpp"

namespace Quorlin::Ovalon {

// Connects the flow room to the rest of the game before its scenes are read. It first installs two
// hooks, the kit session and the house ads' menu check, then ties the type and field names used by
// authored scenes to the C++ types and member pointers behind them. Components go in through add
// and plain data structs through record. The strings are the contract with the authored data: a
// C++ member can be renamed freely as long as its string stays, while a changed string no longer
// matches what the scenes carry.
void registerFlowComponents(eng::ComponentRegistry& registry) {
  // Passes on functions that look the manager up when they are called, not an instance, so the
  // session still resolves correctly after GameManager::ResetInstance has dropped the old manager.
  GameManager::InstallAsKitSession();
  // The house-ad service keeps a pending show across a change to a scene that opens
  // on the menu; the menu is the interface controller's panel.
  VoskAds::VoskAds::MainMenuShown = [] {
    // Looked up afresh on every call, because the controller belongs to a scene and a kept pointer
    // would outlive it. A scene without a controller, or a controller with no MainMenu set,
    // answers false.
    const OVL_InterfaceController* ui = OVL_InterfaceController::Instance();
    const eng::SceneObject* menu = ui ? ui->MainMenu.get() : nullptr;
    // Asks about the whole parent chain: a menu panel that is itself active but sits under an
    // inactive parent does not count as shown.
    return menu && menu->activeInHierarchy();
  };
  // The fader and its event receiver list no fields: the fader finds its animator while building
  // the overlay in onCreated, and its remaining members hold the request in progress.
  registry.add<FadeSystem>("FadeSystem");
  registry.add<FadeEvents>("FadeEvents");
  registry.add<OVL_InterfaceController>("OVL_InterfaceController")
      .field("DontOverrideActivation", &OVL_InterfaceController::DontOverrideActivation)
      .field("MainMenu", &OVL_InterfaceController::MainMenu)
      .field("PlayerSelection", &OVL_InterfaceController::PlayerSelection)
      .field("GamePlay", &OVL_InterfaceController::GamePlay);
  registry.add<OVL_SplashScreen>("OVL_SplashScreen")
      .field("WaitTime", &OVL_SplashScreen::WaitTime)
      .field("BrandLogo", &OVL_SplashScreen::BrandLogo);
  registry.add<OVL_LoadingScreen>("OVL_LoadingScreen")
      .field("DelayTime", &OVL_LoadingScreen::DelayTime)
      .field("LoadingType", &OVL_LoadingScreen::LoadingType)
      .field("LoadingBar", &OVL_LoadingScreen::LoadingBar)
      .field("LoadingBarFill", &OVL_LoadingScreen::LoadingBarFill)
      .field("LoadingIcon", &OVL_LoadingScreen::LoadingIcon);
  // A plain group of buttons and screens inside the main menu, not a component, so it is a record;
  // it is described ahead of OVL_MainMenu, which carries it as MainMenuUI.
  registry.record<MainMenu_UI>("MainMenu_UI")
      .field("ExitScreen", &MainMenu_UI::ExitScreen)
      .field("RateUs", &MainMenu_UI::RateUs)
      .field("MoreGames", &MainMenu_UI::MoreGames)
      .field("Share", &MainMenu_UI::Share)
      .field("Reset", &MainMenu_UI::Reset)
      .field("GameStore", &MainMenu_UI::GameStore)
      .field("Facebook", &MainMenu_UI::Facebook)
      .field("Youtube", &MainMenu_UI::Youtube)
      .field("Instagram", &MainMenu_UI::Instagram);
  registry.add<OVL_MainMenu>("OVL_MainMenu")
      .field("SettingsScreen", &OVL_MainMenu::SettingsScreen)
      .field("MainMenuUI", &OVL_MainMenu::MainMenuUI)
      .field("PlayButton", &OVL_MainMenu::PlayButton)
      .field("PlayerSelectionButton", &OVL_MainMenu::PlayerSelectionButton)
      .field("SettingsButton", &OVL_MainMenu::SettingsButton)
      .field("CloseSettingsButton", &OVL_MainMenu::CloseSettingsButton)
      .field("ExitButton", &OVL_MainMenu::ExitButton)
      .field("ExitConfirmButton", &OVL_MainMenu::ExitConfirmButton)
      .field("ExitCancelButton", &OVL_MainMenu::ExitCancelButton)
      .field("PrivacyButton", &OVL_MainMenu::PrivacyButton)
      .field("ResetScreen", &OVL_MainMenu::ResetScreen)
      .field("ResetConfirmButton", &OVL_MainMenu::ResetConfirmButton)
      .field("ResetCancelButton", &OVL_MainMenu::ResetCancelButton);
  // The lookup goes by C++ type, so a PlayerAttributes record that is already in this registry is
  // kept, and it is not described a second time.
  if (!registry.find(std::type_index(typeid(PlayerAttributes))))
    registry.record<PlayerAttributes>("PlayerAttributes")
        .field("PlayerObject", &PlayerAttributes::PlayerObject);

  using G = OVL_GamePlay;
  // Only authored settings and references are listed. Running values such as currentLevel,
  // currentSublevel and startCounter are left out because PrepareLevel sets them from the save or
  // to fixed starts. The order of Players matters: GameManager's CurrentPlayer is an index into
  // it, so a value of 2 needs at least three entries.
  registry.add<G>("OVL_GamePlay")
      .field("DeactivateOnStart", &G::DeactivateOnStart)
      .field("Players", &G::Players)
      .field("RandomSpawn", &G::RandomSpawn)
      .field("SpawnPoints", &G::SpawnPoints)
      .field("EnableStartCounter", &G::EnableStartCounter)
      .field("EnableScoring", &G::EnableScoring)
      .field("EnableSceneReload", &G::EnableSceneReload)
      .field("EnableSublevelSystem", &G::EnableSublevelSystem)
      .field("TotalSubLevels", &G::TotalSubLevels)
      .field("EnableRewardSystem", &G::EnableRewardSystem)
      .field("GameReward", &G::GameReward)
      .field("EnableReviveSystem", &G::EnableReviveSystem)
      .field("ReviveCountdown", &G::ReviveCountdown)
      .field("RateCounter", &G::RateCounter)
      .field("FirstRateDisplayInterval", &G::FirstRateDisplayInterval)
      .field("GameWinDelay", &G::GameWinDelay)
      .field("GameLooseDelay", &G::GameLooseDelay)
      .field("LevelLooseCounter", &G::LevelLooseCounter)
      .field("ScorePanel", &G::ScorePanel)
      .field("ScoreText", &G::ScoreText)
      .field("SubLevelPanel", &G::SubLevelPanel)
      .field("SubCurrentLevel", &G::SubCurrentLevel)
      .field("SubNextLevel", &G::SubNextLevel)
      .field("SubLevelProgress", &G::SubLevelProgress)
      .field("StartCounterObject", &G::StartCounterObject)
      .field("StartCounterText", &G::StartCounterText)
      .field("PauseDialogue", &G::PauseDialogue)
      .field("ExitDialogue", &G::ExitDialogue)
      .field("RewardPanel", &G::RewardPanel)
      .field("RewardText", &G::RewardText)
      .field("GameWinDialogue", &G::GameWinDialogue)
      .field("GameWinTitleObject", &G::GameWinTitleObject)
      .field("SubLevelWinTitleObject", &G::SubLevelWinTitleObject)
      .field("GameWinMenuButton", &G::GameWinMenuButton)
      .field("GameWinNextButton", &G::GameWinNextButton)
      .field("GameLooseDialogue", &G::GameLooseDialogue)
      .field("ReviveButton", &G::ReviveButton)
      .field("ReviveFill", &G::ReviveFill)
      .field("dragableScript", &G::dragableScript);
}

}  // namespace Quorlin::Ovalon
