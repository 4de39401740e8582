// Runner: drives an Engine's frame loop for the game binary and for tests.
//
// Each frame, in order: display events and due script events are fed to Input,
// the display begins the frame, the engine runs one frame (input is applied in
// its BeginFrame phase), requested screenshots of that frame are written (those
// of --screenshot, then those asked for during the frame through ScreenshotQueue),
// the display presents it. The run stops when the frame budget is spent, the
// engine asks to quit or the display is closed.
//
// Clocks: headless runs advance by a fixed step of 1/60 s whatever the wall clock
// says, so runs repeat exactly. Windowed runs advance by the measured real time
// and pace themselves to Time::targetFrameRate when it is set (> 0); at the default
// (-1) they rely on the display's vsync, or cap at 60 frames per second when the
// display does not wait for the screen. With Time::uncapped set they neither
// sleep nor wait for vsync (the display is told to turn it off).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/display.hpp"
#include "engine/app/launch_options.hpp"
#include "engine/input/input_event.hpp"

namespace eng {

class Engine;

// Screenshots asked for while a frame runs, by code that knows when the picture
// is worth having rather than on which frame it comes (the autoplay plan at a
// level's ending). The runner writes them once that frame has rendered, through
// the display, as it does --screenshot's. An engine service.
class ScreenshotQueue {
 public:
  // The engine's queue, installed on first use.
  static ScreenshotQueue& of(Engine& engine);
  void request(std::filesystem::path path) { pending_.push_back(std::move(path)); }
  std::vector<std::filesystem::path> take() { return std::exchange(pending_, {}); }

 private:
  std::vector<std::filesystem::path> pending_;
};

struct RunnerOptions {
  bool headless = true;
  // Windowed too: every frame advances the clock by kFixedStep, unpaced, so a run
  // draws the same frames however fast the machine is (repeatable screenshots).
  bool fixedStep = false;
  std::optional<std::int64_t> frames;  // frame budget; none: until quit
  // Exit non-zero when more error lines than `errorBaseline` were logged in the process.
  bool strict = false;
  int errorBaseline = 0;
  std::vector<ScreenshotRequest> screenshots;
  // A status line (frame count, active scene) once per second of run time; empty: none.
  std::string statusPrefix;
};

class Runner {
 public:
  static constexpr double kFixedStep = 1.0 / 60.0;
  static constexpr int kFallbackFrameRate = 60;  // windowed cap without vsync or a target
  static constexpr int kStrictFailure = 1;

  // Installs the Input service on `engine` if it has none; uses a NullDisplay
  // until setDisplay is called.
  Runner(Engine& engine, RunnerOptions options);
  ~Runner();

  void setDisplay(std::unique_ptr<Display> display);
  void setInputSource(std::unique_ptr<InputSource> source);
  Display& display() { return *display_; }

  // Runs one frame; false (and nothing run) once the run has ended.
  bool step();
  // Runs frames until the run ends and returns the exit code.
  int run();
  bool finished() const;
  // The engine's quit code when it asked to quit with one; else, in strict mode,
  // kStrictFailure when errors were logged; else 0.
  int exitCode() const;
  std::int64_t framesRun() const { return framesRun_; }

 private:
  void pace();

  Engine& engine_;
  RunnerOptions options_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<InputSource> source_;
  std::int64_t framesRun_ = 0;
  double nextStatusAt_ = 1.0;
  std::optional<std::chrono::steady_clock::time_point> lastFrame_;
  bool uncapped_ = false;  // as last passed to the display
};

}  // namespace eng
