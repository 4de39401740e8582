// perfect-spot: the game binary. Command-line parsing lives only here; the run
// itself is set up by eng::runApp.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app_run.hpp"
#include "engine/app/display_sdl.hpp"
#include "engine/app/launch_options.hpp"
#include "engine/app/showcase_parts.hpp"
#include "engine/core/log.hpp"
#include "engine/io/asset_overrides.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/resources.hpp"
#include "engine/render/showcase.hpp"
#include "game/bench/bench_scene.hpp"
#include "game/game_components.hpp"
#include "game/game_scenes.hpp"
#include "game/kit/progress/save_cli.hpp"
#include "game/puzzle/autoplay.hpp"
#include "game/puzzle/autoplay_plan.hpp"
#include "game/puzzle/manager.hpp"
#include "game/validators.hpp"

// Options are parsed into locals and the launch options, then exactly one path is taken: a save
// command, a validate command or a normal run. The commands are tested in a fixed order
// (inspect-save, new-save, validate-levels, validate-assets) and return at once, so if several are
// given the first one wins and no window is opened. Values that other modules read through
// statics, such as the resource root and the start level, are set before the code that uses them
// starts.
int main(int argc, char** argv) {
  CLI::App app{PS_PRODUCT_NAME, "perfect-spot"};
  app.set_version_flag("--version", PS_VERSION);
  eng::LaunchOptions o;
  // -1 stands for "not given". The option accepts no negative number, so "--frames 0" stays
  // distinct from an absent option and is still copied into the launch options.
  std::int64_t frames = -1;
  std::vector<std::string> screenshots;
  std::uint64_t seed = 0;

  app.add_flag("--headless", o.headless, "null renderer, dummy audio, no window, fixed step of 1/60 s");
  app.add_option("--frames", frames, "quit after N frames")->check(CLI::NonNegativeNumber);
  app.add_option("--script", o.script, "replay timed input events from a JSON file");
  // Each occurrence takes a single value, so an argument after FRAME:PATH is not swallowed into
  // the list. The strings are only collected here; addScreenshotRequests parses them after the
  // command line is accepted.
  app.add_option("--screenshot", screenshots, "write a PNG of that frame (FRAME:PATH, repeatable)")
      ->allow_extra_args(false);
  app.add_option("--data-dir", o.dataDir, "persistent data folder (save file, preferences, cache)");
  std::string resources;
  app.add_option("--resources", resources,
                 "resource folder (default: \"resources\" beside the binary, else the install prefix's "
                 "share/perfect-spot/resources)")
      ->check(CLI::ExistingDirectory);
  // The pointer is kept because the option has a default: the text alone cannot tell "--scene X"
  // from no option when X is that default.
  auto* scene = app.add_option("--scene", o.scene, "first scene")->capture_default_str();
  app.add_option("--set", o.sets, "override a settings-asset field: Asset.Field=VALUE (repeatable)")
      ->allow_extra_args(false);
  // Any number is a valid seed, 0 included, so the option itself is asked later whether it was
  // given.
  auto* seedOption = app.add_option("--seed", seed, "seed of the engine's random generator");
  app.add_option("--backend", o.backend, "base address of the studio's backend");
  app.add_option("--probe", o.probe, "address of the connectivity probe")->capture_default_str();
  app.add_option("--region", o.region, "base address of the consent-region service")->capture_default_str();
  std::string size;
  app.add_option("--size", size,
                 "window size, and the screen of a headless run, WxH (default 1280x720, or 720x1280 for a "
                 "portrait game)")
      ->check([](const std::string& text) {
        // A CLI11 check accepts by returning an empty string and rejects with the text of the
        // error.
        return eng::parseScreenSize(text) ? std::string()
                                          : std::string("expected WxH, e.g. 720x1280, each side 64 to 8192");
      });
  app.add_flag("--fixed-step", o.fixedStep,
               "with a window too, every frame is 1/60 s of game time, unpaced (repeatable screenshots)");
  app.add_flag("--fps", o.showFps,
               "QA: a frames-per-second counter in the corner (outside production builds)");
  app.add_flag("--strict", o.strict, "exit non-zero if anything was logged at error level");
  app.add_flag("--offline", o.offline, "send no request at all; the connectivity probe counts as failed");
  bool newSave = false;
  std::string inspectSave;
  app.add_flag("--new-save", newSave, "run the start-up load of the save file in the data folder, then exit");
  auto* inspectOption =
      app.add_option(
             "--inspect-save", inspectSave,
             "print ok/tampered/unreadable/missing and the values of a save file, then exit (0/1/2/3)")
          ->check([](const std::string& file) {
            // An empty path would otherwise read as "not given" and start the game.
            return file.empty() ? std::string("expected the path of a save file") : std::string();
          });

  bool validateLevels = false;
  bool validateAssets = false;
  std::int32_t startLevel = -1;
  std::string autoplay;
  app.add_flag("--validate-levels", validateLevels,
               "check the levels of the gameplay scene, print one line per fault, exit 0 (sound) or 1");
  app.add_flag("--validate-assets", validateAssets,
               "read every settings asset, scene and template, print a line per unknown key or bad value, "
               "exit 0 (clean) or 1");
  auto* levelOption = app.add_option("--level", startLevel, "start play at level index N, 0 to 4 (QA)")
                          ->check(CLI::Range(0, 4));
  app.add_option("--autoplay", autoplay,
                 "a bot plays the level to its win or loss panel: win|lose, or a plan of several "
                 "levels such as win,win,lose,menu")
      ->check([](const std::string& text) {
        // The plan parser also accepts a single win or lose, so this one check covers both forms
        // of the option.
        return parseAutoplayPlan(text)
                   ? std::string()
                   : std::string(
                         "expected win, lose, or a comma-separated plan of "
                         "win/lose steps (a revive after a lose), optionally ended by menu");
      });
  int benchCount = 0;
  auto* benchCountOption =
      app.add_option("--bench-count", benchCount,
                     "objects in the Bench scene (its scaled variant; 48 is the canonical scene)")
          ->check(CLI::Range(1, bench::kMaxCount));
  std::string autoplayShots;
  app.add_option("--autoplay-shots", autoplayShots,
                 "write a PNG of each autoplay ending's panel into DIR: step-<n>-won.png or "
                 "step-<n>-lost.png")
      ->needs("--autoplay")
      ->excludes("--headless");

  // Test runners and scripts set PERFECT_SPOT_OFFLINE=1 so no run of theirs sends anything.
  if (const char* env = std::getenv("PERFECT_SPOT_OFFLINE"); env && std::string(env) == "1") o.offline = true;
  // A request for help or the version also arrives as a ParseError, so app.exit both prints the
  // right text and tells the two cases apart by its code.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version exit 0; every usage error exits 2, as a bad --set does.
    return app.exit(e) == 0 ? 0 : eng::kExitUsage;
  }
  // Before anything reads a settings asset, the save commands included.
  if (!resources.empty()) eng::Resources::setRoot(std::filesystem::absolute(resources));

  // The save commands start no run, but read the settings as a run does.
  const auto prepareCommand = [&o] {
    // The overrides are collected first, the game's types are registered next, and only then can
    // the overrides be checked against the registry.
    if (!eng::AssetOverrides::addAll(o.sets)) return false;
    prepareGame(eng::ComponentRegistry::global());
    return eng::AssetOverrides::check(eng::ComponentRegistry::global());
  };
  // An option object is true when it appeared on the command line.
  if (*inspectOption) {
    eng::log::setEcho(false);  // the one result line is the whole output
    if (!prepareCommand()) return eng::kExitUsage;
    return Quorlin::Ovalon::runInspectSave(inspectSave);
  }
  if (newSave) {
    // The override has to be in place before DataFolder::path() is read below.
    if (!o.dataDir.empty()) eng::DataFolder::setOverride(o.dataDir);
    if (!prepareCommand()) return eng::kExitUsage;
    return Quorlin::Ovalon::runNewSave(eng::DataFolder::path());
  }
  if (validateLevels) return runValidateLevels();
  if (validateAssets) return runValidateAssets();
  // Without the option the static is left alone, so the -1 above never reaches Manager.
  if (*levelOption) Manager::startLevelOverride = startLevel;
  if (*benchCountOption) bench::benchCountOverride = benchCount;
  // Endings are shot by the plan, so a single win or lose plays as a one-step plan then.
  const auto autoplayGoal = autoplayShots.empty() ? parseAutoplayGoal(autoplay) : std::nullopt;
  // At most one of goal and plan is set. "--autoplay win" alone gives a goal and no plan; with
  // "--autoplay-shots DIR" the goal is skipped and the same "win" is parsed as a plan.
  const auto autoplayPlan = autoplayGoal ? std::nullopt : parseAutoplayPlan(autoplay);
  if (frames >= 0) o.frames = frames;
  // The option's check already accepted this text with the same parser, so a size results.
  if (!size.empty()) o.screenSize = eng::parseScreenSize(size);
  if (*seedOption) o.seed = seed;
  o.sceneGiven = scene->count() > 0;
  // A request that cannot be read ends the program here, before a window or an engine exists.
  if (!eng::addScreenshotRequests(screenshots, o)) return eng::kExitUsage;
  eng::setWindowFactory(eng::sdlDisplayFactory());
  // The lambda holds copies of the autoplay values and needs nothing from this frame but the
  // engine it is handed. shotsFolder stays empty when no folder was given.
  return eng::runApp(o, [autoplayGoal, autoplayPlan, autoplayShots](eng::Engine& engine) {
    eng::registerShowcaseScene(engine);
    eng::registerShowcaseParts();
    registerGameScenes(engine);
    if (autoplayGoal) installAutoplay(engine, *autoplayGoal);
    if (autoplayPlan) installAutoplayPlan(engine, *autoplayPlan)->shotsFolder = autoplayShots;
  });
}
