// What the kit's flow asks of the puzzle, which stacks above it, through two small
// types the flow owns so that it includes nothing of the puzzle: the level in play
// (the puzzle's Manager implements LevelInPlay) and the components that turn the
// player's input into play (the drag and the camera's mouse orbit derive from
// PlayInput), which the gameplay controller switches off while the game is paused.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"

namespace Quorlin::Ovalon {

class LevelInPlay {
 public:
  // The level's start screen (its number and "tap to play").
  virtual void UILoading() = 0;
  // The running level again from its start.
  virtual void RestartLevel() = 0;
  // After a lost level's revive: one heart back, picking on, the object on offer.
  virtual void Revive() = 0;

  // The first live one in the loaded scenes, or nullptr (a kit scene without a puzzle).
  static LevelInPlay* Find() {
    eng::Engine* engine = eng::Engine::current();
    return engine ? engine->findFirst<LevelInPlay>() : nullptr;
  }

 protected:
  ~LevelInPlay() = default;
};

// A component whose being enabled lets the player play (tap to place, drag to orbit).
class PlayInput : public eng::Component {};

}  // namespace Quorlin::Ovalon
