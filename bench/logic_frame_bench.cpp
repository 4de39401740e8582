// One headless frame of the gameplay scene in play, the autoplay bot playing:
// median and 99th percentile over at least 3,000 frames of play (each level's
// first 60 left out), and heap allocations per frame over every frame of play,
// from a level's first frame to the one that ends it (placements and endings
// included). Prints name=value lines (logic_frame_median_us, logic_frame_p99_us,
// logic_allocs_per_frame, logic_allocs_per_steady_frame).
// Under `valgrind --tool=callgrind --collect-atstart=no` only the timed frames
// are counted, so the profile divided by their number is the cost of one frame.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "counting_allocator.hpp"
#include "engine/app/runner.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/render/renderer.hpp"
#include "game_run.hpp"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define PS_PROFILE_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define PS_PROFILE_TOGGLE() ((void)0)
#endif

namespace {

constexpr int kWarmupFrames = 60;      // per level, after play begins
constexpr std::size_t kFrames = 3000;  // timed frames of play, at least
constexpr std::int64_t kFrameLimit = 200000;

// True during timed frames: a debugger breakpoint on operator new conditioned on
// it shows who allocates in steady play.
volatile bool gTimedFrame = false;

}  // namespace

int main() {
  using namespace bench_support;
  const std::string data = std::string(PS_SOURCE_DIR) + "/build/bench-data/logic";
  bench_support::quietGameOn(data);

  eng::Engine engine;
  eng::Input::install(engine);
  registerGame(engine);
  eng::RunnerOptions ro;
  ro.headless = true;  // fixed step of 1/60 s, as --headless; no status lines
  eng::Runner runner(engine, ro);
  eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>(runner.display().size()));
  PlayDriver* driver = installPlayDriver(engine, AutoplayGoal::Win);
  if (!engine.loadSceneNow("SplashScreen")) {
    std::fprintf(stderr, "logic_frame: the splash scene did not load\n");
    return 1;
  }

  std::vector<double> us;
  us.reserve(kFrames + 64);
  long long allocations = 0;
  double outsidePlayMaxUs = 0.0;  // scene loads between levels, menu, panels
  std::int64_t allocatingFrames = 0;
  long long steadyAllocations = 0;  // in the timed frames only, as this figure was first taken
  std::int64_t playFrames = 0;
  for (std::int64_t f = 0; us.size() < kFrames && f < kFrameLimit; ++f) {
    const bool playing = driver->inPlay();
    const bool timed = playing && driver->playFrames() >= kWarmupFrames;
    const long long before = allocationCount();
    gTimedFrame = timed;
    if (timed) PS_PROFILE_TOGGLE();
    const auto start = std::chrono::steady_clock::now();
    runner.step();
    const double took = microsSince(start);
    if (timed) PS_PROFILE_TOGGLE();
    gTimedFrame = false;
    const long long made = allocationCount() - before;
    // Only frames that were in play from start to end count (not a level's last).
    if (!driver->inPlay() && f > 0) outsidePlayMaxUs = std::max(outsidePlayMaxUs, took);
    // Every frame that began in play counts its allocations, the one that ends
    // the level too.
    if (playing) {
      ++playFrames;
      allocations += made;
      if (made > 0) ++allocatingFrames;
    }
    if (timed && driver->inPlay()) {
      us.push_back(took);
      steadyAllocations += made;
    }
  }
  if (us.size() < kFrames) {
    std::fprintf(stderr, "logic_frame: only %zu frames of play in %lld frames (levels won %d, lost %d)\n",
                 us.size(), static_cast<long long>(kFrameLimit), driver->levelsWon, driver->levelsLost);
    return 1;
  }
  const double frames = static_cast<double>(us.size());
  std::printf(
      "logic frame: %zu timed frames of play over %d levels (won %d, lost %d); %lld of %lld frames of play "
      "allocated\n",
      us.size(), driver->levelsPlayed() + 1, driver->levelsWon, driver->levelsLost,
      static_cast<long long>(allocatingFrames), static_cast<long long>(playFrames));
  std::printf("logic_frame_median_us=%.1f\n", percentile(us, 50));
  std::printf("logic_frame_p99_us=%.1f\n", percentile(us, 99));
  std::printf("logic_frame_max_us=%.1f\n", us.back());
  std::printf("logic_allocs_per_frame=%.3f\n",
              static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(1, playFrames)));
  std::printf("logic_allocs_per_steady_frame=%.3f\n", static_cast<double>(steadyAllocations) / frames);
  std::printf("logic_frame_outside_play_max_us=%.1f\n", outsidePlayMaxUs);
  std::filesystem::remove_all(data);
  return 0;
}
