// PuzzleControls: button wiring of the gameplay scene.
#include "game/puzzle/puzzle_controls.hpp"

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "game/kit/flow/ovl_game_play.hpp"
#include "game/kit/flow/ovl_interface_controller.hpp"
#include "game/puzzle/dragable_object.hpp"
#include "game/puzzle/manager.hpp"

using Quorlin::Ovalon::OVL_GamePlay;
using Quorlin::Ovalon::OVL_InterfaceController;

namespace {

// Connects the scene's buttons and the Escape key to the game flow. The handlers are added in
// onCreated and removed in onDestroyed; in between, a click or key press ends in a call on
// Manager, the gameplay object or the interface controller. These are looked up at the moment of
// use, so the component stores no pointer to them, and an action whose target is missing does
// nothing.
OVL_GamePlay* gamePlay() {
  Manager* m = Manager::Instance();
  return m ? m->gamePlay.get() : nullptr;
}

// Calls f on the buttons that still exist; empty references in the list are passed over.
template <typename F>
void each(const std::vector<eng::Ref<eng::Button>>& list, F&& f) {
  for (const auto& b : list)
    if (auto* button = b.get()) f(*button);
}

}  // namespace

void PuzzleControls::PlayGame() {
  if (Manager* m = Manager::Instance()) m->UILoading();
  if (auto* ui = OVL_InterfaceController::Instance())
    ui->ToggleObjects(ui->MainMenu.get(), ui->GamePlay.get());
}

void PuzzleControls::NextLevel() {
  if (Manager* m = Manager::Instance()) m->loadNextLevel();
}
void PuzzleControls::Pause() {
  if (auto* gp = gamePlay()) gp->PauseGame();
}
void PuzzleControls::Resume() {
  if (auto* gp = gamePlay()) gp->ResumeGame();
}
void PuzzleControls::Retry() {
  if (auto* gp = gamePlay()) gp->ReloadGame();
}
void PuzzleControls::Menu() {
  if (auto* gp = gamePlay()) gp->LoadMainMenu();
}

void PuzzleControls::Back() {
  OVL_GamePlay* gp = gamePlay();
  // Escape counts only while gameplay is showing and has not ended.
  if (!gp || !gp->object().activeInHierarchy() || gp->GameEnded) return;
  // A won level (its queue empty, the panel up or on its way) has nothing to pause.
  Manager* m = Manager::Instance();
  DragableObject* drag = m ? m->objDragable.get() : nullptr;
  if (drag && !drag->offeredObject()) return;
  // An ending dialogue that is already open also blocks the key, so the pause dialogue cannot open
  // on top of it.
  for (eng::SceneObject* ending : {gp->GameWinDialogue.get(), gp->GameLooseDialogue.get()})
    if (ending && ending->activeSelf()) return;
  eng::SceneObject* pause = gp->PauseDialogue.get();
  // The dialogue's own active state decides the direction, so Escape stays in step with the pause
  // and resume buttons.
  if (pause && pause->activeSelf())
    gp->ResumeGame();
  else
    gp->PauseGame();
}

void PuzzleControls::onFrame() {
  auto* input = engine().service<eng::Input>();
  if (input && input->keyDown(eng::KeyCode::Escape)) Back();
}

void PuzzleControls::onCreated() {
  if (auto* b = playButton.get()) b->onClick.add(this, &PuzzleControls::onPlay);
  each(nextLevelButtons, [this](eng::Button& b) { b.onClick.add(this, &PuzzleControls::NextLevel); });
  each(pauseButtons, [this](eng::Button& b) { b.onClick.add(this, &PuzzleControls::Pause); });
  each(resumeButtons, [this](eng::Button& b) { b.onClick.add(this, &PuzzleControls::Resume); });
  each(retryButtons, [this](eng::Button& b) { b.onClick.add(this, &PuzzleControls::Retry); });
  each(menuButtons, [this](eng::Button& b) { b.onClick.add(this, &PuzzleControls::Menu); });
}

void PuzzleControls::onDestroyed() {
  // Handlers are removed by owner. A button that outlives this component would otherwise call into
  // a destroyed object.
  if (auto* b = playButton.get()) b->onClick.removeAll(this);
  for (auto* list : {&nextLevelButtons, &pauseButtons, &resumeButtons, &retryButtons, &menuButtons})
    each(*list, [this](eng::Button& b) { b.onClick.removeAll(this); });
}
