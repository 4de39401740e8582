// ps-engine-binary: the engine's own scenes (the Showcase) run through the same
// start-up as the game binary, with no game code linked, so the engine's tests
// can run a real process without depending on the game.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/app_run.hpp"
#include "engine/app/display_sdl.hpp"
#include "engine/app/launch_options.hpp"
#include "engine/app/showcase_parts.hpp"
#include "engine/render/showcase.hpp"

int main(int argc, char** argv) {
  CLI::App app{"engine test binary", "ps-engine-binary"};
  eng::LaunchOptions o;
  o.scene = eng::kShowcaseScene;
  std::int64_t frames = -1;
  std::vector<std::string> screenshots;
  // The game binary's options that concern the engine alone, with the same meaning.
  app.add_flag("--headless", o.headless, "null renderer, dummy audio, no window, fixed step of 1/60 s");
  app.add_flag("--fixed-step", o.fixedStep,
               "with a window too, every frame is 1/60 s of game time, unpaced (repeatable screenshots)");
  app.add_option("--frames", frames, "quit after N frames")->check(CLI::NonNegativeNumber);
  app.add_option("--script", o.script, "replay timed input events from a JSON file");
  app.add_option("--screenshot", screenshots, "write a PNG of that frame (FRAME:PATH, repeatable)")
      ->allow_extra_args(false);
  app.add_option("--data-dir", o.dataDir, "persistent data folder");
  auto* scene = app.add_option("--scene", o.scene, "first scene")->capture_default_str();
  app.add_flag("--strict", o.strict, "exit non-zero if anything was logged at error level");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : eng::kExitUsage;
  }
  if (frames >= 0) o.frames = frames;
  o.sceneGiven = scene->count() > 0;
  if (!eng::addScreenshotRequests(screenshots, o)) return eng::kExitUsage;
  eng::setWindowFactory(eng::sdlDisplayFactory());
  return eng::runApp(o, [](eng::Engine& engine) {
    eng::registerShowcaseScene(engine);
    eng::registerShowcaseParts();
  });
}
