// Memory: peak resident memory of a full autoplay of the five levels (the bot
// wins each and taps the next-level button), headless and through the offscreen
// GL driver, each in a fresh process (this executable again, running the game as
// the binary does). Prints peak_rss_mb_headless and peak_rss_mb_offscreen.
//
// Soak mode (scripts/soak): `--soak MINUTES` lets the bot play headless, without
// a frame cap, for that many minutes of wall time and prints, once a minute, the
// resident memory, the frames and levels so far and the frames over 16.7 ms.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/app/app_run.hpp"
#include "engine/app/display_sdl.hpp"
#include "engine/app/launch_options.hpp"
#include "engine/core/log.hpp"
#include "game_run.hpp"

namespace {

using namespace bench_support;

constexpr int kLevels = 5;
constexpr double kFrameBudgetUs = 1e6 / 60.0;

std::string dataFolder(const char* name) {
  const std::string data = std::string(PS_SOURCE_DIR) + "/build/bench-data/" + name;
  std::filesystem::remove_all(data);
  return data;
}

// The five levels, as the binary runs the game; prints what was played.
int playLevels(bool headless) {
  eng::LaunchOptions o;
  o.headless = headless;
  o.dataDir = dataFolder(headless ? "memory-headless" : "memory-offscreen");
  o.frames = kLevels * 10000;  // a level takes the bot far fewer; a stuck bot ends the run
  eng::setWindowFactory(eng::sdlDisplayFactory());
  PlayDriver* driver = nullptr;
  const int code = eng::runApp(o, [&driver, headless](eng::Engine& engine) {
    registerGameScenes(engine);
    driver = installPlayDriver(engine, AutoplayGoal::Win);
    driver->stopAfterLevels = kLevels;
    // Offscreen runs would otherwise be paced to the game's 60 frames per second.
    // BENCH_PACED=1 keeps that pacing (to compare).
    if (!std::getenv("BENCH_PACED"))
      engine.hook(eng::FramePhase::BeginFrame, [&engine] { engine.time().uncapped = true; });
    // Memory after each level: growth from level to level points at what is kept.
    engine.hook(eng::FramePhase::EndFrame, [&driver, reported = 0]() mutable {
      if (!driver || driver->levelsPlayed() == reported) return;
      reported = driver->levelsPlayed();
      const struct mallinfo2 heap = ::mallinfo2();
      std::printf("after_level=%d rss_mb=%.1f heap_in_use_mb=%.1f\n", reported, residentMb(),
                  static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0));
      std::fflush(stdout);
    });
  });
  std::printf("levels_won=%d levels_lost=%d exit=%d\n", driver ? driver->levelsWon : 0,
              driver ? driver->levelsLost : 0, code);
  return code;
}

int soak(double minutes) {
  eng::LaunchOptions o;
  o.headless = true;
  // BENCH_SEED: another seed of the engine's random generator (the random levels
  // after the fifth), to run several soaks side by side on different games.
  const char* seed = std::getenv("BENCH_SEED");
  if (seed) o.seed = std::strtoull(seed, nullptr, 10);
  o.dataDir = dataFolder(seed ? (std::string("soak-") + seed).c_str() : "soak");
  PlayDriver* driver = nullptr;
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  double nextReportMin = 1.0;
  std::int64_t frames = 0, slow = 0, slowThisMinute = 0;
  int levelsAtLastReport = 0;
  double worstUs = 0.0;
  const int code = eng::runApp(o, [&](eng::Engine& engine) {
    registerGameScenes(engine);
    driver = installPlayDriver(engine, AutoplayGoal::Win);
    std::printf("minute=0 rss_mb=%.1f\n", residentMb());
    std::fflush(stdout);
    engine.hook(eng::FramePhase::BeginFrame, [&] {
      const auto now = std::chrono::steady_clock::now();
      const double us = std::chrono::duration<double, std::micro>(now - last).count();
      last = now;
      if (frames++ > 0) {  // the first frame's time is the start-up
        if (us > kFrameBudgetUs) ++slow, ++slowThisMinute;
        worstUs = std::max(worstUs, us);
      }
      const double elapsedMin = std::chrono::duration<double>(now - start).count() / 60.0;
      if (elapsedMin < nextReportMin) return;
      std::printf(
          "minute=%.0f rss_mb=%.1f frames=%lld levels_won=%d levels_lost=%d retaps=%d slow_frames=%lld "
          "worst_ms=%.2f\n",
          nextReportMin, residentMb(), static_cast<long long>(frames), driver->levelsWon, driver->levelsLost,
          driver->retaps, static_cast<long long>(slowThisMinute), worstUs / 1000.0);
      if (driver->levelsPlayed() == levelsAtLastReport) {
        // No level ended this minute: say where the game stands.
        auto* ui = Quorlin::Ovalon::OVL_InterfaceController::Instance();
        std::printf(
            "stalled: scene '%s', time scale %.2f, manager %s, in play %s, menu %s, gameplay panel %s\n",
            engine.activeSceneName().c_str(), engine.time().timeScale, Manager::Instance() ? "yes" : "no",
            driver->inPlay() ? "yes" : "no",
            ui && ui->MainMenu && ui->MainMenu->activeInHierarchy() ? "up" : "down",
            ui && ui->GamePlay && ui->GamePlay->activeInHierarchy() ? "up" : "down");
      }
      levelsAtLastReport = driver->levelsPlayed();
      std::fflush(stdout);
      slowThisMinute = 0;
      worstUs = 0.0;
      nextReportMin += 1.0;
      if (elapsedMin >= minutes) engine.requestQuit(0);
    });
  });
  std::printf("soak_minutes=%.0f soak_frames=%lld soak_slow_frames=%lld soak_peak_rss_mb=%.1f exit=%d\n",
              minutes, static_cast<long long>(frames), static_cast<long long>(slow), peakResidentMb(), code);
  return code;
}

// Peak resident memory of one child run in MiB; negative when it failed.
double measure(const char* mode, const std::vector<std::string>& env) {
  const ChildResult r = runSelf({"--play", mode}, env);
  const std::string won = field(r.output, "levels_won").value_or("0");
  for (std::size_t at = r.output.find("after_level="); at != std::string::npos;
       at = r.output.find("after_level=", at + 1))
    std::printf("memory %s: %s\n", mode, r.output.substr(at, r.output.find('\n', at) - at).c_str());
  std::printf("memory %s: peak %.1f MiB over a run of %d levels (won %s, lost %s)\n", mode, r.peakRssMb,
              kLevels, won.c_str(), field(r.output, "levels_lost").value_or("?").c_str());
  if (r.exitCode != 0) {
    std::fprintf(stderr, "memory: the %s run failed (exit %d):\n%s\n", mode, r.exitCode, r.output.c_str());
    return -1.0;
  }
  if (won != std::to_string(kLevels))
    std::fprintf(stderr, "memory: the bot did not win all %d levels in the %s run\n", kLevels, mode);
  return r.peakRssMb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--play") == 0) {
    eng::log::setEcho(false);
    return playLevels(std::strcmp(argv[2], "headless") == 0);
  }
  if (argc == 3 && std::strcmp(argv[1], "--soak") == 0) {
    eng::log::setEcho(std::getenv("BENCH_ECHO") != nullptr);  // the game's log, to see where a soak stalled
    const double minutes = std::atof(argv[2]);
    if (minutes <= 0) {
      std::fprintf(stderr, "--soak takes the minutes to play, e.g. --soak 30\n");
      return 2;
    }
    return soak(minutes);
  }
  const double headless = measure("headless", {});
  const double offscreen = measure("offscreen", {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
  if (headless < 0 || offscreen < 0) return 1;
  std::printf("peak_rss_mb_headless=%.1f\n", headless);
  std::printf("peak_rss_mb_offscreen=%.1f\n", offscreen);
  return 0;
}
