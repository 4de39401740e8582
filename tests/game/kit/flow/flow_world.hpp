// A headless engine with the kit rooms' registry and two scenes built in code, on the
// kit test world (temporary data folder, fresh settings and kit globals), for the
// flow, audio and ad-facade tests.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/anim/anim_components.hpp"
#include "engine/audio/audio_components.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/ui/ui_components.hpp"
#include "game/ads/mediation/mediation_components.hpp"
#include "game/kit/flow/flow_components.hpp"
#include "game/kit/progress/progress_components.hpp"
#include "support/kit_world.hpp"

namespace flow_testing {

class FlowWorld : public testing_support::KitWorld {
 public:
  FlowWorld() : KitWorld(1000) {
    eng::Resources::setRoot({});
    eng::registerUiComponents(registry);
    eng::registerAnimComponents(registry);
    eng::registerAudioComponents(registry);
    // The kit's rooms, lowest first, as the game registers them.
    Quorlin::Ovalon::registerProgressComponents(registry);
    Quorlin::Brisola::registerMediationComponents(registry);
    Quorlin::Ovalon::registerFlowComponents(registry);
    engine = std::make_unique<eng::Engine>();
    eng::SceneFiles::install(*engine, registry);
    addScene("Main");
    addScene("Other");
    engine->loadSceneNow("Main");
  }
  ~FlowWorld() {
    engine.reset();  // before the registry it was built from
    eng::Resources::setRoot({});
  }

  // A scene built in code; `builds[name]` counts how often it was built.
  void addScene(const std::string& name, std::function<void(eng::Engine&, eng::Scene&)> fill = {}) {
    engine->registerScene(name, [this, name, fill](eng::Engine& e, eng::Scene& s) {
      ++builds[name];
      if (fill) fill(e, s);
      return true;
    });
  }

  int countObjects(const std::string& name) const {
    int n = 0;
    for (eng::Scene* s : engine->loadedScenes())
      for (auto& o : s->objects())
        if (!o->isDestroyed() && o->name == name) ++n;
    return n;
  }

  eng::ComponentRegistry registry;
  std::map<std::string, int> builds;
};

}  // namespace flow_testing
