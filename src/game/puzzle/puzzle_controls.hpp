// PuzzleControls: binds the gameplay scene's buttons to their operations: play
// (from the menu placeholder), next level, pause, resume, retry and back to menu;
// and the phone's back button (Escape on desktop) in play: pause, and resume.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace eng {
class Button;
}

class PuzzleControls : public eng::Component {
 public:
  eng::Ref<eng::Button> playButton;
  std::vector<eng::Ref<eng::Button>> nextLevelButtons;
  std::vector<eng::Ref<eng::Button>> pauseButtons;
  std::vector<eng::Ref<eng::Button>> resumeButtons;
  std::vector<eng::Ref<eng::Button>> retryButtons;
  std::vector<eng::Ref<eng::Button>> menuButtons;

  // What the menu's play control does: `Manager.UILoading`, then the swap of
  // the main menu panel for the gameplay panel.
  static void PlayGame();

  void NextLevel();
  void Pause();
  void Resume();
  void Retry();
  void Menu();
  // What the back button does now: pause a running level, resume a paused one;
  // nothing on the menus or once the level has ended.
  void Back();

 protected:
  void onCreated() override;
  void onFrame() override;
  void onDestroyed() override;

 private:
  void onPlay() { PlayGame(); }
};
