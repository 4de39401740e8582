// OVL_MainMenu: the main menu panel of the main scene. On each show it resets the
// time scale, initialises the game, adapts its buttons to the project (social links,
// store, test builds) and asks for the main-menu ads; its controls start play, open
// the other screens, the links, the share sheet and the progress reset.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "game/kit/progress/ovl_records.hpp"
#include "game/kit/progress/ovl_store_manager.hpp"

namespace Quorlin::Ovalon {

class OVL_MainMenu : public eng::Component {
 public:
  static constexpr const char* kShareText = "\n Get this game now , It is awesome !";
  static constexpr const char* kShareAlertTitle = "Share Successfull";
  static constexpr const char* kShareAlertMessage = "Thank you for sharing our game.";
  static constexpr const char* kMissingLinkMark = "Not";  // a social link containing it has no page

  eng::Ref<eng::SceneObject> SettingsScreen;
  MainMenu_UI MainMenuUI;

  // The buttons bound to the operations below. The controls of MainMenuUI are bound
  // through the first button inside each container; these are the other ones.
  eng::Ref<eng::Button> PlayButton;
  eng::Ref<eng::Button> PlayerSelectionButton;
  eng::Ref<eng::Button> SettingsButton;
  eng::Ref<eng::Button> CloseSettingsButton;
  eng::Ref<eng::Button> ExitButton;
  eng::Ref<eng::Button> ExitConfirmButton;
  eng::Ref<eng::Button> ExitCancelButton;
  eng::Ref<eng::Button> PrivacyButton;
  // The reset button asks first: it opens ResetScreen, whose confirm button alone
  // deletes the progress. Without a ResetScreen the reset button does nothing.
  eng::Ref<eng::SceneObject> ResetScreen;
  eng::Ref<eng::Button> ResetConfirmButton;
  eng::Ref<eng::Button> ResetCancelButton;

  // ---- operations bound to the controls ----------------------------------------
  void PlayGame();
  void PlayerSelection();
  void ShareGame();
  void OpenSettingsScreen();
  void CloseSettingsScreen();
  void OpenExitScreen();
  void CloseExitScreen();
  void ExitGame();
  void PrivacyDialogue();
  void OpenMoreGames();
  void RateGame();
  void OpenGameStore();
  void Facebook();
  void Youtube();
  void Instagram();
  void ResetGame();
  // The reset's question: open it, answer no (close), answer yes (close, then ResetGame).
  void OpenResetScreen();
  void CloseResetScreen();
  void ConfirmReset();

 protected:
  void onCreated() override;
  void onEnabled() override;
  void onFrame() override;
  void onDisabled() override;
  void onDestroyed() override;

 private:
  // The house-ad icon and video, asked for again once the service is up.
  void ShowHouseAds();
  // Runs once per show, when the game manager reports the game initialised.
  void SetupMainMenu();
  void PlayButtonSound();
  void OpenLink(const std::string& url, const char* what);
  void Bind(eng::Button* button, void (OVL_MainMenu::*operation)());
  std::vector<eng::Ref<eng::Button>> bound_;
};

}  // namespace Quorlin::Ovalon
