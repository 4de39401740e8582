// GameManager: creation of the persistent objects, game initialisation and the
// forwarding of results to the gameplay controller.
#include "game/kit/flow/game_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/ads/mediation/ads_manager.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/kit/flow/fade_system.hpp"
#include "game/kit/flow/ovl_interface_controller.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "game/kit/progress/save_data.hpp"

namespace Quorlin::Ovalon {

// Holds the state that outlives scenes and passes level results on to the gameplay controller of
// the loaded one. The first access stores the instance before it creates the persistent objects,
// so a component that asks for the manager while being created gets this one instead of starting a
// second creation. A gameplay scene then calls InitializeGC, after which scores, wins and losses
// reach its controller through GC(). Without a live controller they end in a logged error.
GameManager& GameManager::Instance() {
  if (!instance_) {
    instance_.reset(new GameManager());
    instance_->CreatePersistentObjects();
  }
  return *instance_;
}

void GameManager::ResetInstance() { instance_.reset(); }

void GameManager::CreatePersistentObjects() {
  eng::Engine* engine = eng::Engine::current();
  if (!engine) {
    // The manager stays in place after this return, so later Instance() calls do not try again;
    // the fader is created only by a first access made while an engine exists.
    eng::log::warning("GameManager created before the engine: no fader or mediation object exists");
    return;
  }
  // Needs no search for an existing fader: when one is still living, FadeSystem::onCreated
  // destroys the newcomer's object.
  engine->createObject("FadeSystem")->addComponent<FadeSystem>();
  // Inactive ones count too: a scene that carries its own controller keeps it.
  if (engine->findAll<Brisola::Brisola>(true).empty())
    engine->createObject("Brisola")->addComponent<Brisola::Brisola>();
}

void GameManager::InstallAsKitSession() {
  KitSession::Install([]() -> KitSession& { return Instance(); }, []() -> KitSession* { return Existing(); });
}

void GameManager::ShowAds(Shared::PlacementNames placement) { AdsManager::ShowAds(placement); }

void GameManager::StartMediation() {
  // The controller comes with the game manager's persistent objects; a scene that
  // destroyed it gets a new one the same way, never a call on nothing.
  eng::Engine* engine = eng::Engine::current();
  if (engine && !Brisola::Brisola::Instance() && engine->findAll<Brisola::Brisola>(true).empty())
    engine->createObject("Brisola")->addComponent<Brisola::Brisola>();
  if (Brisola::Brisola* mediation = Brisola::Brisola::Instance()) mediation->Initialize();
}

void GameManager::OpenMainMenu(Generic::Scenes from) {
  if (auto* ui = OVL_InterfaceController::Instance())
    ui->StartMainMenu(from);
  else
    eng::log::error(
        "OVL_PlayerSelection: no OVL_InterfaceController in the scene to go back to the main menu");
}

void GameManager::InitializeGC() {
  // Cleared before the search, so a scene without a controller leaves none instead of the previous
  // scene's.
  gc_ = nullptr;
  gcComponent_.reset();
  eng::Engine* engine = eng::Engine::current();
  if (!engine) return;
  if (auto* found = engine->findFirst<GamePlayResults>()) {
    gc_ = found;
    // GamePlayResults is not a component, so the cast crosses to the object's component side to
    // get a Ref that notices its destruction. If the cast fails, the Ref is empty and GC() reports
    // no controller.
    gcComponent_ = eng::Ref<eng::Component>(dynamic_cast<eng::Component*>(found));
  }
}

bool GameManager::IsSFXControllerAvailable() const { return OVL_SFXController::Instance() != nullptr; }

void GameManager::StartCounterComplete() { OnStartCounterCompleted.raise(); }

void GameManager::UpdateScore(std::int32_t ScoreValue) {
  // Added before the controller is told, because its UpdateScore reads this total: 10 plus 5 must
  // already be 15 when the text is drawn.
  Score += ScoreValue;
  if (GamePlayResults* gc = GC())
    gc->UpdateScore();
  else
    eng::log::error(
        "GameManager.UpdateScore: no gameplay controller (call InitializeGC from the gameplay scene)");
}

void GameManager::GameWin() {
  if (GamePlayResults* gc = GC())
    gc->GameWin();
  else
    eng::log::error(
        "GameManager.GameWin: no gameplay controller (call InitializeGC from the gameplay scene)");
}

void GameManager::GameLoose() {
  if (GamePlayResults* gc = GC())
    gc->GameLoose();
  else
    eng::log::error(
        "GameManager.GameLoose: no gameplay controller (call InitializeGC from the gameplay scene)");
}

}  // namespace Quorlin::Ovalon
