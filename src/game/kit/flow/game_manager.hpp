// GameManager: the one game-wide state object outside any scene. Its first use
// creates the persistent fader and mediation objects; it loads the save once, tells
// the screens when the game is initialised and forwards level results to gameplay.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "game/kit/progress/kit_session.hpp"
#include "game/shared/enums.hpp"

namespace Quorlin::Ovalon {

// What the game manager forwards to the scene's gameplay controller; the
// controller (OVL_GamePlay) implements it.
class GamePlayResults {
 public:
  virtual ~GamePlayResults() = default;
  virtual void UpdateScore() = 0;
  virtual void GameWin() = 0;
  virtual void GameLoose() = 0;
};

// The kit session of the running game (kit_session.hpp), with the fader, mediation
// object and gameplay controller of the flow room.
class GameManager final : public KitSession {
 public:
  // Created on first access, with the "FadeSystem" and (unless one exists) the
  // "Brisola" objects in the current engine. Never absent.
  static GameManager& Instance();
  // The instance if it was created, without creating it (teardown paths).
  static GameManager* Existing() { return instance_.get(); }
  // Forgets the instance, so the next access creates the objects again (tests).
  static void ResetInstance();
  // Makes this the kit session the progress room's screens use (KitSession::Instance).
  static void InstallAsKitSession();

  // OnGameInitialized and CurrentPlayer come from KitSession.
  eng::Event<> OnStartCounterCompleted;

  std::int32_t CurrentLevel = 0;
  std::int32_t Score = 0;
  std::int32_t PlayCount = 0;
  bool dontShowRateUsInSession = false;
  bool ReloadGame = false;
  Generic::Scenes NextSceneToLoad = Generic::Scenes::SplashScreen;

  // The gameplay controller of the loaded scene (absent once its scene is gone).
  GamePlayResults* GC() const { return gcComponent_ ? gc_ : nullptr; }

  // InitializeGame (KitSession): creates and loads the save record if there is none,
  // then raises OnGameInitialized.
  void ShowAds(Shared::PlacementNames placement) override;
  void OpenMainMenu(Generic::Scenes from) override;
  void StartMediation() override;
  // GC = the first gameplay controller in the loaded scenes (or none).
  void InitializeGC();
  bool IsSFXControllerAvailable() const;
  void StartCounterComplete();
  void UpdateScore(std::int32_t ScoreValue);
  void GameWin();
  void GameLoose();

 private:
  GameManager() = default;
  void CreatePersistentObjects();

  static inline std::unique_ptr<GameManager> instance_;
  GamePlayResults* gc_ = nullptr;
  eng::Ref<eng::Component> gcComponent_;  // tells when gc_ has been destroyed
};

}  // namespace Quorlin::Ovalon
