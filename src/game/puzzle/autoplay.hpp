// Autoplay bot (QA): plays the running level through the real input path. It
// starts play as the menu's play control does, drags the orbit camera until the
// centre ray rests on a position of the wanted kind (the offered kind to win, any
// other kind to lose), then taps the offered object in the tray. One log line per
// placement; the last line is "autoplay: won level N" or "autoplay: lost level N",
// N being the level index (as --level takes it); then it asks the run to end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace eng {
class Engine;
class SceneObject;
}  // namespace eng

enum class AutoplayGoal { Win, Lose };

// A house interstitial (still or video) covers the screen: true while one is up.
// Once its close button unlocks the bot taps it, as a player would after the lock.
bool closeHouseInterstitial(eng::Engine& engine);

// "win" or "lose"; nullopt otherwise.
std::optional<AutoplayGoal> parseAutoplayGoal(std::string_view text);

class AutoplayBot : public eng::Component {
 public:
  // Beyond this many frames of play without an ending the bot gives up.
  static constexpr std::int64_t kFrameBudget = 60 * 60 * 10;
  static constexpr float kYawStepDegrees = 1.5f;
  static constexpr float kTiltRowDegrees = 6.0f;
  // Frames the eased camera gets to come to rest before the bot looks again.
  static constexpr int kSettleLimit = 300;
  // Frames after the panel swap before the first touch (the fade-in takes the pointer).
  static constexpr int kFadeGraceFrames = 60;

  AutoplayGoal goal = AutoplayGoal::Win;
  bool quitWhenDone = true;  // end the run after the last line (exit 0 when the goal was reached)

  bool finished() const { return state_ == State::Done; }
  int placements() const { return placements_; }

 protected:
  void onFrame() override;

 private:
  enum class State { WaitMenu, WaitPlay, Drag, Settle, TapUp, Sent, Judge, Done };

  // The platform's modal dialogue (alerts, permission requests) blocks the game
  // below it; the bot answers it as a player would, with a tap.
  static constexpr const char* kDialogueName = "NativeDialogue";
  // The desktop ad SDK's test interstitial, closed like a dialogue.
  static constexpr const char* kTestInterstitialName = "TestInterstitial";
  bool answerDialogue();  // true while a dialogue takes this frame
  // A search by name visits every object: its answer is kept until the engine
  // notes a change (see Engine::changeCount).
  struct NamedLookup {
    std::uint64_t changes = 0;
    eng::SceneObject* found = nullptr;
  };
  eng::SceneObject* findNamed(const char* name, NamedLookup& kept) const;
  bool wanted(const eng::SceneObject* position) const;
  const eng::SceneObject* predictedAim() const;  // the position the desired orbit pose aims at
  void feedMove(glm::vec2 to);
  void press(glm::vec2 at);
  void release(glm::vec2 at);
  void finish(bool won);
  void logPlacement();

  State state_ = State::WaitMenu;
  int wait_ = 0;
  std::int64_t framesPlayed_ = 0;
  int placements_ = 0;
  bool holding_ = false;
  glm::vec2 pointer_{0.0f};
  float yawSwept_ = 0.0f;
  int settleFrames_ = 0;
  float tiltDirection_ = 1.0f;
  glm::vec2 tapPoint_{0.0f};
  // Before a tap: what the judge's outcome is read against.
  std::string sentName_, aimedName_;
  std::int32_t sentKind_ = 0, aimedKind_ = 0;
  std::size_t queueBefore_ = 0;
  std::int32_t heartsBefore_ = 0;
  mutable NamedLookup dialogue_, testInterstitial_;
};

// Adds the bot to the engine's persistent scene (call before the first scene loads).
AutoplayBot* installAutoplay(eng::Engine& engine, AutoplayGoal goal);
