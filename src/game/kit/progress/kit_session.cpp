// KitSession: the plain stand-in and the installed provider.
#include "game/kit/progress/kit_session.hpp"

#include <memory>

#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/save_data.hpp"

namespace Quorlin::Ovalon {

namespace {

// Hands out the game-wide session through two replaceable function pointers, which start on a
// function-local static, so callers get a working session before a provider is installed.
class PlainSession final : public KitSession {};

KitSession& plainInstance() {
  static PlainSession session;
  return session;
}
KitSession* plainExisting() { return &plainInstance(); }

// Function addresses are constant initialisers, so both pointers are set before any dynamic
// initialiser runs.
KitSession& (*installedInstance)() = plainInstance;
KitSession* (*installedExisting)() = plainExisting;

}  // namespace

void KitSession::InitializeGame() {
  // Only the load is skipped on a repeated call; the notice is raised again.
  if (!SaveData::Instance) {
    SaveData::Instance = std::make_shared<SaveData>();
    OVL_SaveSystem::LoadProgress();
  }
  if (!OnGameInitialized.empty()) OnGameInitialized.raise();
}

KitSession& KitSession::Instance() { return installedInstance(); }
KitSession* KitSession::Existing() { return installedExisting(); }

void KitSession::Install(KitSession& (*instance)(), KitSession* (*existing)()) {
  installedInstance = instance;
  installedExisting = existing;
}

}  // namespace Quorlin::Ovalon
