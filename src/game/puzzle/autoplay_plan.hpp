// Autoplay plan (QA and benchmarks): keeps the autoplay bot playing level after
// level, leaving each ending the way a player would: the win panel's next-level
// button, the loss panel's retry, or either panel's menu button at the end; or,
// for a revive step after a loss, the loss panel's revive button, whose rewarded
// video (watched to its end) lets the level go on with the next step.
// After each step it logs the save file as read back from disk, and it can take a
// screenshot of each ending's panel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/puzzle/autoplay.hpp"

class Manager;

enum class AutoplayStep { Win, Lose, Revive, Menu };

// "win,win,lose,menu": one or more of win/lose, optionally ended by one menu; a
// revive right after a lose takes that loss back ("lose,revive,win" plays on to a
// win in the same level). nullopt for an empty step, an unknown word, menu anywhere
// but last or first, or a revive that does not follow a lose.
std::optional<std::vector<AutoplayStep>> parseAutoplayPlan(std::string_view text);

class AutoplayPlan : public eng::Component {
 public:
  std::vector<AutoplayStep> steps{AutoplayStep::Win};
  // Play the steps over and over (benchmarks); outcomes are counted, not judged.
  bool endless = false;
  int stopAfterLevels = -1;  // request the quit (exit 0) after this many endings; -1: never
  // Not empty: a screenshot of each ending's panel, "step-<n>-won.png" or
  // "step-<n>-lost.png" in this folder (created when missing), taken on the frame
  // the panel is up, before its button is tapped.
  std::filesystem::path shotsFolder;

  int levelsWon = 0;
  int levelsLost = 0;
  int retaps = 0;  // taps repeated because the first left the level running

  // The bot is playing a level whose gameplay panel is up.
  bool inPlay() const;
  // Consecutive in-play frames of the current level (0 outside play).
  std::int64_t playFrames() const { return playFrames_; }
  int levelsPlayed() const { return levelsWon + levelsLost; }
  bool done() const { return ended_; }

 protected:
  void onFrame() override;

 private:
  static constexpr int kRetapFrames = 30;
  enum class Leave { Next, Retry, Revive, Menu };

  AutoplayStep stepAt(std::size_t i) const;
  bool moreLevels() const;  // a win/lose step follows the one just played
  void levelEnded();
  void leaveLevel();
  void end(int exitCode);
  void shootEnding();
  // "autoplay: save after step N: " and the save file's --inspect-save line.
  void logSave(std::size_t stepNumber) const;

  eng::Ref<AutoplayBot> bot_;
  eng::Ref<Manager> oldManager_;
  std::size_t step_ = 0;  // index of the level step being played
  std::int64_t playFrames_ = 0;
  int waitFrames_ = 0;
  bool lastWon_ = false;
  Leave leave_ = Leave::Next;
  bool toMenu_ = false;        // waiting for the main menu after a menu step
  bool reviving_ = false;      // the revive was tapped: waiting for the video's reward
  bool tapPending_ = false;    // the ending's shot is this frame; the panel's button is tapped next frame
  std::size_t saveToLog_ = 0;  // the step whose save line is due once it has been left; 0: none
  bool ended_ = false;
};

// Adds the plan (and through it the first bot) to the engine's persistent scene.
AutoplayPlan* installAutoplayPlan(eng::Engine& engine, std::vector<AutoplayStep> steps, bool endless = false);
