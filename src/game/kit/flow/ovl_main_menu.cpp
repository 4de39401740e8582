// OVL_MainMenu: set-up of the menu's buttons, its ads and the operations of its controls.
#include "game/kit/flow/ovl_main_menu.hpp"

#include <string>

#include "engine/app/window.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"
#include "game/ads/mediation/ads_manager.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/kit/flow/game_manager.hpp"
#include "game/kit/flow/level_in_play.hpp"
#include "game/kit/flow/ovl_interface_controller.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "game/kit/progress/save_data.hpp"
#include "game/shared/shared_utils.hpp"
#include "platform/native_services.hpp"

namespace Quorlin::Ovalon {

using Shared::Platforms;
using Shared::SharedUtils;

namespace {
// Runs the main menu: it wires the buttons once at creation and, each time the menu is enabled,
// starts game initialization and requests the menu's ads. SetupMainMenu waits for the initialized
// event and then hides the entries that the settings rule out. Button operations open panels
// through the interface controller, links through OpenLink, and sharing or reviews through the
// native services. Resetting progress takes two steps, a question and a confirmation. Event
// subscriptions are dropped on disable and destruction, so no event calls a menu that is gone.
void hide(const eng::Ref<eng::SceneObject>& o) {
  if (auto* p = o.get()) p->setActive(false);
}
void show(const eng::Ref<eng::SceneObject>& o) {
  if (auto* p = o.get()) p->setActive(true);
}
// Those menu entries are containers with the button somewhere inside. A missing container gives
// null, which Bind skips.
eng::Button* buttonOf(const eng::Ref<eng::SceneObject>& container) {
  auto* o = container.get();
  return o ? o->getComponentInChildren<eng::Button>(true) : nullptr;
}
}  // namespace

// ---- lifecycle -------------------------------------------------------------------

void OVL_MainMenu::Bind(eng::Button* button, void (OVL_MainMenu::*operation)()) {
  // Buttons are optional: one that is not assigned leaves its operation unbound.
  if (!button) return;
  button->onClick.add(this, operation);
  // Remembered so that onDestroyed can unsubscribe from exactly the buttons that were bound.
  bound_.emplace_back(button);
}

void OVL_MainMenu::onCreated() {
  // Bound at creation and not on enable, because onClick.add on every show would make one press
  // run the operation several times.
  Bind(PlayButton.get(), &OVL_MainMenu::PlayGame);
  Bind(PlayerSelectionButton.get(), &OVL_MainMenu::PlayerSelection);
  Bind(SettingsButton.get(), &OVL_MainMenu::OpenSettingsScreen);
  Bind(CloseSettingsButton.get(), &OVL_MainMenu::CloseSettingsScreen);
  Bind(ExitButton.get(), &OVL_MainMenu::OpenExitScreen);
  Bind(ExitConfirmButton.get(), &OVL_MainMenu::ExitGame);
  Bind(ExitCancelButton.get(), &OVL_MainMenu::CloseExitScreen);
  Bind(PrivacyButton.get(), &OVL_MainMenu::PrivacyDialogue);
  Bind(buttonOf(MainMenuUI.RateUs), &OVL_MainMenu::RateGame);
  Bind(buttonOf(MainMenuUI.MoreGames), &OVL_MainMenu::OpenMoreGames);
  Bind(buttonOf(MainMenuUI.Share), &OVL_MainMenu::ShareGame);
  // One tap must never wipe a player's progress: the button only asks.
  Bind(buttonOf(MainMenuUI.Reset), &OVL_MainMenu::OpenResetScreen);
  Bind(ResetConfirmButton.get(), &OVL_MainMenu::ConfirmReset);
  Bind(ResetCancelButton.get(), &OVL_MainMenu::CloseResetScreen);
  Bind(buttonOf(MainMenuUI.GameStore), &OVL_MainMenu::OpenGameStore);
  Bind(buttonOf(MainMenuUI.Facebook), &OVL_MainMenu::Facebook);
  Bind(buttonOf(MainMenuUI.Youtube), &OVL_MainMenu::Youtube);
  Bind(buttonOf(MainMenuUI.Instagram), &OVL_MainMenu::Instagram);
}

void OVL_MainMenu::onDestroyed() {
  // A button may have been destroyed before the menu; its reference then yields null and is
  // skipped.
  for (auto& b : bound_)
    if (auto* button = b.get()) button->onClick.removeAll(this);
  if (GameManager* gm = GameManager::Existing())
    gm->OnGameInitialized.remove(this, &OVL_MainMenu::SetupMainMenu);
  VoskAds::VoskAds::OnAdsInitialized.remove(this, &OVL_MainMenu::ShowHouseAds);
}

void OVL_MainMenu::onEnabled() {
  engine().time().timeScale = OVLSettings::GetDefaultTimeScale();
  GameManager& gm = GameManager::Instance();
  // Subscribed before InitializeGame, so that an event raised during that call already reaches
  // SetupMainMenu.
  gm.OnGameInitialized.add(this, &OVL_MainMenu::SetupMainMenu);
  gm.InitializeGame();

  AdsManager::ShowAds(Shared::PlacementNames::MainMenu);
  AdsManager::ShowBanner(Shared::PlacementNames::MainMenu);
  AdsManager::ShowCrosspromoIcon();
  AdsManager::ShowCrosspromoVideo();
  // On a first start the house-ad service is not up yet when the menu opens and the
  // requests above are dropped: they are asked again once it is, while the menu shows.
  VoskAds::VoskAds::OnAdsInitialized.addUnique(this, &OVL_MainMenu::ShowHouseAds);
}

void OVL_MainMenu::ShowHouseAds() {
  // Removes itself first, so the repeated requests are made once per showing of the menu.
  VoskAds::VoskAds::OnAdsInitialized.remove(this, &OVL_MainMenu::ShowHouseAds);
  AdsManager::ShowCrosspromoIcon();
  AdsManager::ShowCrosspromoVideo();
}

void OVL_MainMenu::onDisabled() {
  // A show whose set-up step never ran must not leave it subscribed.
  if (GameManager* gm = GameManager::Existing())
    gm->OnGameInitialized.remove(this, &OVL_MainMenu::SetupMainMenu);
  // If the ad service comes up after the menu has closed, it must not bring the icon and video
  // back over another screen.
  VoskAds::VoskAds::OnAdsInitialized.remove(this, &OVL_MainMenu::ShowHouseAds);
  AdsManager::HideCrosspromoIcon();
  AdsManager::HideCrosspromoVideo();
}

void OVL_MainMenu::onFrame() {
  // The back key (Escape on desktop) opens the exit screen, or closes it again;
  // the settings screen is left by its own save and discard buttons.
  auto* input = engine().service<eng::Input>();
  // Open screens are tested in order: reset question, exit screen, settings. One press acts on the
  // first match, and with just the settings open it does nothing.
  if (!input || !input->keyDown(eng::KeyCode::Escape)) return;
  eng::SceneObject* exitScreen = MainMenuUI.ExitScreen.get();
  eng::SceneObject* settings = SettingsScreen.get();
  // The back key answers an open reset question with no.
  if (eng::SceneObject* reset = ResetScreen.get(); reset && reset->activeSelf())
    CloseResetScreen();
  else if (exitScreen && exitScreen->activeSelf())
    CloseExitScreen();
  else if (!settings || !settings->activeSelf())
    OpenExitScreen();
}

void OVL_MainMenu::SetupMainMenu() {
  // Handles one event per showing; onEnabled subscribes again the next time.
  GameManager::Instance().OnGameInitialized.remove(this, &OVL_MainMenu::SetupMainMenu);
  hide(SettingsScreen);
  hide(ResetScreen);

  const OVLSettings& s = OVLSettings::Instance();
  // The mark may stand anywhere in the link. Such an entry is hidden, so its button cannot try to
  // open a placeholder.
  const auto missing = [](const std::string& link) {
    return link.find(kMissingLinkMark) != std::string::npos;
  };
  if (missing(s.SocialMedia_Facebook)) hide(MainMenuUI.Facebook);
  if (missing(s.SocialMedia_Youtube)) hide(MainMenuUI.Youtube);
  if (missing(s.SocialMedia_Instagram)) hide(MainMenuUI.Instagram);
  // RateGame has no action for this platform either, so the entry would be a dead button.
  if (s.Platform == Platforms::UDP) {
    hide(MainMenuUI.RateUs);
    hide(MainMenuUI.MoreGames);
    hide(MainMenuUI.Share);
  }
  // In the production stage players get no entry that leads to the reset question.
  if (s.ProjectStage == Stage::PRODUCTION) hide(MainMenuUI.Reset);
}

// ---- operations ------------------------------------------------------------------

void OVL_MainMenu::PlayButtonSound() {
  // Availability is checked before the controller is dereferenced, so without one the press is
  // simply silent.
  if (GameManager::Instance().IsSFXControllerAvailable())
    OVL_SFXController::Instance()->PlaySingleSFX(Generic::SoundType::ButtonPressed);
}

void OVL_MainMenu::PlayGame() {
  PlayButtonSound();
  // The level is told before the panels swap. Its absence is only logged, and the gameplay panel
  // still opens.
  if (LevelInPlay* level = LevelInPlay::Find())
    level->UILoading();
  else
    eng::log::warning(
        "Main menu: no level Manager in the loaded scenes; the gameplay panel opens without a level");
  // A missing controller leaves the menu in place with a log line.
  if (OVL_InterfaceController* ui = OVL_InterfaceController::Instance())
    ui->ToggleObjects(ui->MainMenu.get(), ui->GamePlay.get());
  else
    eng::log::warning("Main menu: no OVL_InterfaceController in the scene; the gameplay panel cannot open");
}

void OVL_MainMenu::PlayerSelection() {
  PlayButtonSound();
  if (OVL_InterfaceController* ui = OVL_InterfaceController::Instance())
    ui->ToggleObjects(ui->MainMenu.get(), ui->PlayerSelection.get());
  else
    eng::log::warning(
        "Main menu: no OVL_InterfaceController in the scene; the character selection cannot open");
}

void OVL_MainMenu::ShareGame() {
  platform::ShareSheet sheet;
  sheet.texts.push_back(std::string(PS_PRODUCT_NAME) + kShareText);
  // The link is optional; without one the sheet still shares the text.
  if (auto link = OVLSettings::GetRateUsURL()) sheet.urls.push_back(*link);
  // The sheet may answer after this menu is gone: the callback holds no pointer to it.
  sheet.onComplete = [](std::int32_t resultCode) {
    // Thanks the player only for a completed share; a cancelled or failed one ends silently.
    if (resultCode != static_cast<std::int32_t>(platform::ShareResult::Done)) return;
    // Looked up again when the answer arrives, since the services may no longer exist by then.
    platform::NativeServices* services = platform::NativeServices::current();
    if (!services) return;
    platform::AlertDialog alert;
    alert.title = kShareAlertTitle;
    alert.message = kShareAlertMessage;
    alert.cancelButton = platform::AlertAction{"Ok", {}};
    services->showAlert(std::move(alert));
  };
  platform::NativeServices::of(engine()).showShareSheet(std::move(sheet));
}

void OVL_MainMenu::OpenSettingsScreen() {
  PlayButtonSound();
  show(SettingsScreen);
}

void OVL_MainMenu::CloseSettingsScreen() {
  PlayButtonSound();
  hide(SettingsScreen);
}

void OVL_MainMenu::OpenExitScreen() {
  PlayButtonSound();
  show(MainMenuUI.ExitScreen);
}

void OVL_MainMenu::CloseExitScreen() {
  PlayButtonSound();
  hide(MainMenuUI.ExitScreen);
}

void OVL_MainMenu::ExitGame() { engine().requestQuit(); }

void OVL_MainMenu::PrivacyDialogue() {
  // Without the mediation object there is no consent dialogue to show, so the press ends in a
  // message.
  if (!Brisola::Brisola::Instance()) {
    SharedUtils::ShowMessage_OVL("Brisola is not present in the scene: PrivacyDialogue()");
    return;
  }
  Brisola::Brisola::Instance()->ShowConsentDialogue();
}

void OVL_MainMenu::OpenLink(const std::string& url, const char* what) {
  // http and https only, opened without a shell; anything else is refused with a log line.
  if (!eng::desktop::openUrl(url))
    SharedUtils::ShowMessage_OVL(std::string("Could not open the ") + what + " link");
}

void OVL_MainMenu::OpenMoreGames() {
  PlayButtonSound();
  // When the settings give no link, the press makes its sound and nothing else happens.
  if (auto link = OVLSettings::GetMoreGamesURL()) OpenLink(*link, "more games");
}

void OVL_MainMenu::RateGame() {
  switch (OVLSettings::GetPlatform()) {
    case Platforms::Google:
    case Platforms::Apple:
      // Both stores use the native review prompt, while Amazon below opens a link instead.
      platform::NativeServices::of(engine()).requestStoreReview();
      break;
    case Platforms::Amazon:
      if (auto link = OVLSettings::GetRateUsURL()) OpenLink(*link, "rate us");
      break;
    case Platforms::UDP:
      break;
  }
}

void OVL_MainMenu::OpenGameStore() {
  PlayButtonSound();
  // The store is found by its interface in the loaded scenes, so the menu needs no authored
  // reference to it.
  if (auto* store = engine().findFirst<GameStoreAccess>())
    store->OpenStore(false);
  else
    SharedUtils::ShowMessage_OVL(
        "OVL_StoreManager is not present in the scene or it is disabled: OpenGameStore()");
}

void OVL_MainMenu::Facebook() { OpenLink(OVLSettings::Instance().SocialMedia_Facebook, "Facebook"); }
void OVL_MainMenu::Youtube() { OpenLink(OVLSettings::Instance().SocialMedia_Youtube, "YouTube"); }
void OVL_MainMenu::Instagram() { OpenLink(OVLSettings::Instance().SocialMedia_Instagram, "Instagram"); }

void OVL_MainMenu::ResetGame() {
  // The order matters: the old record is dropped and the stored progress deleted before a fresh
  // record is loaded, otherwise LoadProgress could bring the old values back. A raw pointer taken
  // from SaveData::Instance before this call must not be used after it.
  SaveData::Instance.reset();
  OVL_SaveSystem::DeleteProgress();
  SaveData::Instance = std::make_shared<SaveData>();
  OVL_SaveSystem::LoadProgress();
}

void OVL_MainMenu::OpenResetScreen() {
  PlayButtonSound();
  // Without a screen to ask on, the reset is refused and the progress kept, rather than carried
  // out unconfirmed.
  if (!ResetScreen) {
    SharedUtils::ShowMessage_OVL("The main menu has no ResetScreen to confirm a reset: the progress stays");
    return;
  }
  show(ResetScreen);
}

void OVL_MainMenu::CloseResetScreen() {
  PlayButtonSound();
  hide(ResetScreen);
}

void OVL_MainMenu::ConfirmReset() {
  // Only an open question can be answered: a stray call deletes nothing.
  eng::SceneObject* screen = ResetScreen.get();
  // Because the screen is hidden before the reset runs, a second confirmation finds it inactive
  // and returns here.
  if (!screen || !screen->activeSelf()) return;
  hide(ResetScreen);
  ResetGame();
}

}  // namespace Quorlin::Ovalon
