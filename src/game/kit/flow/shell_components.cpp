// Registers the shell screens' components and their authored fields.
#include "game/kit/flow/shell_components.hpp"

#include "engine/io/component_registry.hpp"
#include "game/kit/flow/ovl_loading_screen.hpp"
#include "game/kit/flow/ovl_main_menu.hpp"
#include "game/kit/flow/ovl_splash_screen.hpp"
#include "game/kit/progress/ovl_notification_manager.hpp"

namespace Quorlin::Ovalon {

// Ties the names written in scene files to C++ members, so that authored values can reach the
// shell screens and the notification manager. Each type gets one registration, and its fields are
// chained onto what that call returns. The strings are the contract with the scene data: a member
// may be renamed in C++ as long as its string stays.
void registerShellComponents(eng::ComponentRegistry& registry) {
  registry.add<OVL_SplashScreen>("OVL_SplashScreen")
      .field("WaitTime", &OVL_SplashScreen::WaitTime)
      .field("BrandLogo", &OVL_SplashScreen::BrandLogo);
  registry.add<OVL_LoadingScreen>("OVL_LoadingScreen")
      .field("DelayTime", &OVL_LoadingScreen::DelayTime)
      .field("LoadingType", &OVL_LoadingScreen::LoadingType)
      .field("LoadingBar", &OVL_LoadingScreen::LoadingBar)
      .field("LoadingBarFill", &OVL_LoadingScreen::LoadingBarFill)
      .field("LoadingIcon", &OVL_LoadingScreen::LoadingIcon);
  // A record rather than a component: OVL_MainMenu holds one by value in MainMenuUI, so the group
  // is not attached to a scene object itself.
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
      .field("PrivacyButton", &OVL_MainMenu::PrivacyButton);
  // TimeValue is authored in hours: the manager multiplies it by 3600, so 24 becomes 86400
  // seconds. Messages needs at least one entry, because with an empty list nothing is scheduled.
  registry.add<OVL_NotificationManager>("OVL_NotificationManager")
      .field("TimeValue", &OVL_NotificationManager::TimeValue)
      .field("Title", &OVL_NotificationManager::Title)
      .field("Messages", &OVL_NotificationManager::Messages);
}

}  // namespace Quorlin::Ovalon
