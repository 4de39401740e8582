// A headless engine with the game's registry, a temporary data folder and fresh
// settings, for the flow, audio and ad-facade tests. Every global the kit keeps
// (game manager, save record, settings, identity) starts fresh and is cleared after.
#pragma once

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/anim/anim_components.hpp"
#include "engine/audio/audio_components.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/ui/ui_components.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/kit/flow/flow_components.hpp"
#include "game/kit/flow/game_manager.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/kit/progress/save_data.hpp"
#include "game/shared/shared_utils.hpp"
#include "support/temp_dir.hpp"

namespace flow_testing {

inline void resetKitGlobals() {
  Quorlin::Ovalon::GameManager::ResetInstance();
  Quorlin::Ovalon::SaveData::Instance.reset();
  Quorlin::Ovalon::OVLSettings::ResetInstance();
  Quorlin::Brisola::BSLSettings::ResetInstance();
  Quorlin::Shared::SharedUtils::ResetToDefaults();
  eng::Resources::setRoot({});
}

class FlowWorld {
 public:
  static constexpr double kStep = 1.0 / 60.0;

  FlowWorld() {
    eng::log::setEcho(false);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    resetKitGlobals();
    eng::DataFolder::setOverride(data.path());
    // Settings in memory, so the project's own assets do not decide the tests.
    Quorlin::Ovalon::OVLSettings::instance = std::make_unique<Quorlin::Ovalon::OVLSettings>();
    Quorlin::Brisola::BSLSettings::instance = std::make_unique<Quorlin::Brisola::BSLSettings>();
    eng::registerUiComponents(registry);
    eng::registerAnimComponents(registry);
    eng::registerAudioComponents(registry);
    Quorlin::Ovalon::registerFlowComponents(registry);
    engine = std::make_unique<eng::Engine>();
    eng::SceneFiles::install(*engine, registry);
    addScene("Main");
    addScene("Other");
    engine->loadSceneNow("Main");
  }
  ~FlowWorld() {
    engine.reset();
    resetKitGlobals();
    eng::DataFolder::setOverride({});
  }
  FlowWorld(const FlowWorld&) = delete;
  FlowWorld& operator=(const FlowWorld&) = delete;

  Quorlin::Ovalon::OVLSettings& settings() { return *Quorlin::Ovalon::OVLSettings::instance; }
  Quorlin::Brisola::BSLSettings& bslSettings() { return *Quorlin::Brisola::BSLSettings::instance; }

  // A scene built in code; `builds[name]` counts how often it was built.
  void addScene(const std::string& name, std::function<void(eng::Engine&, eng::Scene&)> fill = {}) {
    engine->registerScene(name, [this, name, fill](eng::Engine& e, eng::Scene& s) {
      ++builds[name];
      if (fill) fill(e, s);
      return true;
    });
  }

  void frames(int n, double dt = kStep) {
    for (int i = 0; i < n; ++i) engine->frame(dt);
  }
  // Runs frames until `done` holds (true) or `limit` frames have passed (false).
  bool runUntil(const std::function<bool()>& done, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      engine->frame(kStep);
    }
    return done();
  }

  int countObjects(const std::string& name) const {
    int n = 0;
    for (eng::Scene* s : engine->loadedScenes())
      for (auto& o : s->objects())
        if (!o->isDestroyed() && o->name == name) ++n;
    return n;
  }

  testing_support::TempDir data;
  eng::ComponentRegistry registry;
  std::unique_ptr<eng::Engine> engine;
  std::map<std::string, int> builds;
};

}  // namespace flow_testing
