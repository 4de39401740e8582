// Start-up of a run of the game binary.
#include "engine/app/app_run.hpp"

#include <cstdlib>

#include "engine/app/engine_components.hpp"
#include "engine/app/runner.hpp"
#include "engine/app/window.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/input/input.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/io/asset_overrides.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/render/renderer.hpp"

namespace eng {
namespace {

DisplayFactory& windowFactory() {
  static DisplayFactory factory;
  return factory;
}

std::string describe(const LaunchOptions& o) {
  std::string text = o.headless ? "headless" : "windowed";
  text += o.frames ? ", " + std::to_string(*o.frames) + " frames" : ", until quit";
  if (!o.script.empty()) text += ", script '" + o.script + "'";
  if (o.strict) text += ", strict";
  return text;
}

// Picks the first scene: the requested one, or the empty fallback while the
// requested one is not part of the build. Asking for an unknown scene by name is
// an error (so --strict fails); the default scene missing is only a notice.
std::string firstScene(Engine& engine, const LaunchOptions& o) {
  if (engine.hasScene(o.scene)) return o.scene;
  const std::string line = "Scene '" + o.scene +
                           "' does not exist in this build; starting the empty scene '" +
                           LaunchOptions::kFallbackScene + "' instead";
  if (o.sceneGiven) {
    log::error(line + " (check the name given to --scene)");
  } else {
    log::warning(line);
  }
  return LaunchOptions::kFallbackScene;
}

}  // namespace

void reportNoWindow() {
  log::error(
      "The game window could not open (see above); run with --headless to play without one, "
      "or set SDL_VIDEODRIVER=offscreen");
}

void setWindowFactory(DisplayFactory factory) { windowFactory() = std::move(factory); }

int runApp(const LaunchOptions& options, const std::function<void(Engine&)>& registerScenes) {
  const std::string prefix = std::string(PS_PRODUCT_NAME) + ": ";
  LaunchOptions::setCurrent(options);

  if (!AssetOverrides::addAll(options.sets)) return kExitUsage;

  std::unique_ptr<ScriptedInput> script;
  if (!options.script.empty()) {
    auto loaded = ScriptedInput::load(options.script);  // logs the reason
    if (!loaded) return kExitUsage;
    script = std::make_unique<ScriptedInput>(std::move(*loaded));
  }

  if (!options.dataDir.empty()) DataFolder::setOverride(options.dataDir);
  if (options.seed) rng().seed(*options.seed);
  if (!options.backend.empty()) ::setenv(LaunchOptions::kBackendEnvVar, options.backend.c_str(), 1);
  if (options.headless) {
    // No sound card is needed for a headless run; a driver the caller chose stays.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  }

  Engine engine;
  Input::install(engine);
  // Scene files under resources/scenes/ are found by name after the code-built ones.
  registerEngineComponents(ComponentRegistry::global());
  SceneFiles::install(engine, ComponentRegistry::global());
  if (registerScenes) registerScenes(engine);
  // Every type an override may name is registered now: refuse a bad one before the run.
  if (!AssetOverrides::check(ComponentRegistry::global())) return kExitUsage;
  if (!engine.hasScene(LaunchOptions::kFallbackScene))
    engine.registerScene(LaunchOptions::kFallbackScene, [](Engine&, Scene&) { return true; });

  RunnerOptions ro;
  ro.headless = options.headless;
  ro.fixedStep = options.fixedStep;
  ro.frames = options.frames;
  ro.strict = options.strict;
  ro.screenshots = options.screenshots;
  ro.statusPrefix = prefix;
  Runner runner(engine, ro);
  // The game's registration has read its settings by now, so the orientation it
  // asks for is known before anything opens.
  const ScreenSize screen = screenSizeFor(options.screenSize, portraitPreferred());
  if (options.headless) {
    runner.setDisplay(std::make_unique<NullDisplay>(glm::ivec2{screen.width, screen.height}));
    log::info("Display: " + std::to_string(screen.width) + "x" + std::to_string(screen.height) + " headless");
  }
  if (!options.headless) {
    if (windowFactory()) {
      auto window = windowFactory()();
      if (!window) {
        // Running on without a window would leave an invisible process behind.
        reportNoWindow();
        return kExitNoWindow;
      }
      runner.setDisplay(std::move(window));
    } else {
      log::warning("No window is available in this build; running without one at real-time pace");
    }
  }
  // Without a GL window the null renderer stands in, so cameras project onto the
  // display's size and the UI still builds its draw list every frame.
  if (!engine.service<Renderer>())
    Renderer::install(engine, std::make_unique<NullRenderer>(runner.display().size()));
  if (options.showFps) engine.service<Renderer>()->fpsOverlay = true;
  if (script) runner.setInputSource(std::move(script));

  // Where the game's files come from, so a run from an installed or moved tree says which.
  log::info(prefix + "resources from '" + Resources::root().string() + "'");
  const std::string scene = firstScene(engine, options);
  log::info(prefix + "starting scene '" + scene + "' (" + describe(options) + ")");
  engine.loadSceneNow(scene);
  const int code = runner.run();
  log::info(prefix + "ran " + std::to_string(runner.framesRun()) + " frames, last scene '" +
            engine.activeSceneName() + "', " + std::to_string(log::errorCount()) + " errors, exit code " +
            std::to_string(code));
  return code;
}

}  // namespace eng
