// perfect-spot: the game binary. Command-line parsing lives only here.
#include <CLI/CLI.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

int main(int argc, char** argv) {
  CLI::App app{"Perfect Spot"};
  int frames = 60;
  app.add_option("--frames", frames, "quit after N frames");
  bool headless = false;
  app.add_flag("--headless", headless, "no window, fixed step");
  CLI11_PARSE(app, argc, argv);
  eng::Engine engine;
  engine.registerScene("Empty", [](eng::Engine&, eng::Scene&) { return true; });
  engine.loadSceneNow("Empty");
  for (int i = 0; i < frames && !engine.quitRequested(); ++i) engine.frame(1.0 / 60.0);
  eng::log::info("perfect-spot: ran " + std::to_string(frames) + " frames");
  return 0;
}
