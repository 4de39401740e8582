// KitSession: the game-wide state and the calls upward that the progress room's
// screens and settings need. It is owned here so that this room includes nothing
// above it (rooms stack shared -> progress -> mediation -> flow -> puzzle); the flow
// room's GameManager implements it and installs itself when the flow room registers.
#pragma once

#include <cstdint>

#include "engine/core/event.hpp"
#include "game/shared/enums.hpp"

namespace Quorlin::Ovalon {

class KitSession {
 public:
  KitSession() = default;
  KitSession(const KitSession&) = delete;
  KitSession& operator=(const KitSession&) = delete;

  // Raised once the save record is loaded; screens set themselves up then.
  eng::Event<> OnGameInitialized;
  std::int32_t CurrentPlayer = 0;  // the chosen character's index

  // Loads the save record if there is none, then raises OnGameInitialized.
  virtual void InitializeGame();
  // An interstitial at this placement, under the mediation layer's pacing timer.
  virtual void ShowAds(Shared::PlacementNames) {}
  // Back from a kit screen to the main menu.
  virtual void OpenMainMenu(Generic::Scenes /*from*/) {}
  // Starts the mediation layer (its controller created the usual way if absent).
  virtual void StartMediation() {}

  // The installed session (created by its provider on first use). Before the flow
  // room installs one (the progress room on its own, in its tests) a plain session
  // stands in: it loads the save record and raises the notice, its upward calls do nothing.
  static KitSession& Instance();
  // The session if one was created, without creating it (teardown paths).
  static KitSession* Existing();
  static void Install(KitSession& (*instance)(), KitSession* (*existing)());

 protected:
  virtual ~KitSession() = default;
};

}  // namespace Quorlin::Ovalon
