// Fuzz target: the scene-file reader, building a scene (or a template) from JSON
// text into a headless engine with every room's components registered, as
// `--validate-assets` and the game's scene loader do (templates and settings that
// fields name come from resources/).
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/engine_components.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/scene_files.hpp"
#include "fuzz/fuzz_support.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/game_components.hpp"
#include "game/kit/flow/game_manager.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/kit/progress/save_data.hpp"
#include "game/shared/shared_utils.hpp"

namespace {

constexpr int kFrames = 2;

// The kit's process-wide state, fresh for every input as for every test.
void resetKitGlobals() {
  Quorlin::Ovalon::GameManager::ResetInstance();
  Quorlin::Ovalon::SaveData::Instance.reset();
  Quorlin::Ovalon::OVLSettings::ResetInstance();
  Quorlin::Brisola::BSLSettings::ResetInstance();
  Quorlin::Shared::SharedUtils::ResetToDefaults();
}

eng::ComponentRegistry& registry() {
  static eng::ComponentRegistry& r = [&]() -> eng::ComponentRegistry& {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::DataFolder::setOverride(fuzz::scratch());  // no player's save is touched
    auto& global = eng::ComponentRegistry::global();
    eng::registerEngineComponents(global);
    registerGameComponents(global);
    return global;
  }();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietLog();
  const auto input = fuzz::text(data, size);
  const auto doc = nlohmann::json::parse(input.begin(), input.end(), nullptr, false);
  if (doc.is_discarded()) return 0;  // the loader stops at malformed JSON with one line
  eng::ComponentRegistry& types = registry();
  eng::FieldReader::UnknownKeys reportUnknownKeys;  // the stricter path of --validate-assets
  resetKitGlobals();
  Quorlin::Ovalon::GameManager::InstallAsKitSession();
  {
    eng::Engine engine;
    eng::Input::install(engine);
    eng::SceneFiles::install(engine, types);
    engine.registerScene("Fuzz", [&](eng::Engine& e, eng::Scene& scene) {
      eng::SceneFiles::buildScene(e, types, doc, scene, "scene \"Fuzz\"");
      return true;
    });
    engine.loadSceneNow("Fuzz");
    // A template file ({"object": ...}) is built the way a component instantiates one.
    if (doc.is_object() && doc.contains("object") && doc["object"].is_object())
      eng::instantiateTemplate(engine, types, eng::ObjectTemplate{"fuzz", doc["object"]});
    // What was built starts and runs, as the first frames of a scene do.
    for (int i = 0; i < kFrames; ++i) engine.frame(1.0 / 60.0);
  }
  resetKitGlobals();
  return 0;
}
