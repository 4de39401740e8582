// OVL_InterfaceController: panel set-up, panel swaps and scene reloads.
#include "game/kit/flow/ovl_interface_controller.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/renderer.hpp"
#include "game/kit/flow/fade_system.hpp"
#include "game/kit/flow/game_manager.hpp"
#include "game/kit/progress/ovl_settings.hpp"

namespace Quorlin::Ovalon {

using Generic::Scenes;

namespace {

// Switches between the menu, character selection and gameplay panels by activating one and
// deactivating another. At creation the ReloadGame flag of the game manager picks the starting
// panel, so a scene reload can lead straight back into play. Later swaps all pass through
// ToggleObjects and reloads through ReloadScene; both first restore the default time scale, then
// use the fader if it is enabled and exists.
void setActive(const eng::Ref<eng::SceneObject>& o, bool on) {
  if (eng::SceneObject* p = o.get()) p->setActive(on);
}

}  // namespace

void OVL_InterfaceController::onCreated() {
  // A second controller beside a living one leaves the panels and instance_ untouched.
  if (OVL_InterfaceController* living = instance_.get(); living && living != this && !living->isDestroyed())
    return;
  if (!DontOverrideActivation) {
    GameManager& gm = GameManager::Instance();
    if (!gm.ReloadGame) {
      setActive(MainMenu, true);
      setActive(PlayerSelection, false);
      setActive(GamePlay, false);
    } else {
      setActive(MainMenu, false);
      setActive(PlayerSelection, false);
      setActive(GamePlay, true);
      // The request is used up here, so the next creation opens the main menu unless the flag is
      // set again.
      gm.ReloadGame = false;
    }
  }
  instance_ = eng::Ref<OVL_InterfaceController>(this);
}

void OVL_InterfaceController::onStarted() {
  if (instance_.get() != this) return;
  // The stage decides only where the overlay exists: a run started with --fps.
  if (auto* renderer = engine().service<eng::Renderer>(); renderer && renderer->fpsOverlay)
    renderer->fpsCounter = OVLSettings::GetProjectStage() == Stage::PRODUCTION ? eng::FpsCounterMode::Off
                                                                               : eng::FpsCounterMode::Shown;
}

void OVL_InterfaceController::onDestroyed() {
  // A duplicate being destroyed must not clear the registration of the living controller.
  if (instance_.get() == this) instance_.reset();
}

void OVL_InterfaceController::StartGamePlay() { ToggleObjects(MainMenu.get(), GamePlay.get()); }

void OVL_InterfaceController::StartPlayerSelection() { ToggleObjects(MainMenu.get(), PlayerSelection.get()); }

void OVL_InterfaceController::StartMainMenu(Scenes scene) {
  if (scene == Scenes::GamePlay)
    ToggleObjects(GamePlay.get(), MainMenu.get());
  else if (scene == Scenes::PlayerSelection)
    ToggleObjects(PlayerSelection.get(), MainMenu.get());
}

void OVL_InterfaceController::ReloadMainMenu(bool reload) {
  if (reload)
    ReloadScene();
  else
    ToggleObjects(GamePlay.get(), MainMenu.get());
}

void OVL_InterfaceController::ReloadGamePlay(bool reload) {
  if (reload)
    ReloadScene();
  else
    ToggleObjects(GamePlay.get(), GamePlay.get());
}

void OVL_InterfaceController::ReloadScene() {
  // Restored first, so the new scene does not inherit a changed time scale.
  engine().time().timeScale = OVLSettings::GetDefaultTimeScale();
  const std::string name = engine().activeSceneName();
  FadeSystem* fader = FadeSystem::Instance();
  if (OVLSettings::EnableFadeTransition() && fader)
    fader->LoadScene(name);
  else
    engine().loadScene(name);
}

void OVL_InterfaceController::ToggleObjects(eng::SceneObject* objToHide, eng::SceneObject* objToShow) {
  engine().time().timeScale = OVLSettings::GetDefaultTimeScale();
  FadeSystem* fader = FadeSystem::Instance();
  if (OVLSettings::EnableFadeTransition() && fader) {
    // The fader takes over both panels, so the direct swap below must not run as well.
    fader->LoadScene(objToHide, objToShow);
    return;
  }
  // Hide comes before show: when both are the same panel, the reverse order would leave it
  // switched off.
  if (objToHide) objToHide->setActive(false);
  if (objToShow) objToShow->setActive(true);
}

}  // namespace Quorlin::Ovalon
