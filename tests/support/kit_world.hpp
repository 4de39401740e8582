// The part every kit test world shares: a temporary data folder, in-memory
// settings and fresh kit globals (game manager, save record, settings, identity),
// cleared again afterwards; plus the engine and its frame loop.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/data_folder.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/kit/flow/game_manager.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/kit/progress/save_data.hpp"
#include "game/shared/shared_utils.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

inline void resetKitGlobals() {
  Quorlin::Ovalon::GameManager::ResetInstance();
  Quorlin::Ovalon::SaveData::Instance.reset();
  Quorlin::Ovalon::OVLSettings::ResetInstance();
  Quorlin::Brisola::BSLSettings::ResetInstance();
  Quorlin::Shared::SharedUtils::ResetToDefaults();
}

class KitWorld {
 public:
  static constexpr double kStep = 1.0 / 60.0;

  // `runLimit`: how many frames runUntil waits by default.
  explicit KitWorld(int runLimit) : runLimit_(runLimit) {
    eng::log::setEcho(false);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    resetKitGlobals();
    // The progress screens reach the game manager through the kit session, as in the game.
    Quorlin::Ovalon::GameManager::InstallAsKitSession();
    eng::DataFolder::setOverride(data.path());
    // Settings in memory, so the project's own assets do not decide the tests.
    Quorlin::Ovalon::OVLSettings::instance = std::make_unique<Quorlin::Ovalon::OVLSettings>();
    Quorlin::Brisola::BSLSettings::instance = std::make_unique<Quorlin::Brisola::BSLSettings>();
  }
  // A world whose engine reaches its own members (a registry) resets `engine` in
  // its own destructor; this runs after those members are gone.
  ~KitWorld() {
    engine.reset();
    resetKitGlobals();
    eng::DataFolder::setOverride({});
  }
  KitWorld(const KitWorld&) = delete;
  KitWorld& operator=(const KitWorld&) = delete;

  Quorlin::Ovalon::OVLSettings& settings() { return *Quorlin::Ovalon::OVLSettings::instance; }
  Quorlin::Brisola::BSLSettings& bslSettings() { return *Quorlin::Brisola::BSLSettings::instance; }

  void frames(int n, double dt = kStep) {
    for (int i = 0; i < n; ++i) engine->frame(dt);
  }
  // Runs frames until `done` holds (true) or `limit` frames have passed (false).
  bool runUntil(const std::function<bool()>& done, std::optional<int> limit = std::nullopt) {
    for (int i = 0; i < limit.value_or(runLimit_); ++i) {
      if (done()) return true;
      engine->frame(kStep);
    }
    return done();
  }

  TempDir data;
  std::unique_ptr<eng::Engine> engine;

 private:
  int runLimit_;
};

}  // namespace testing_support
