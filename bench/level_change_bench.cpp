// Level change: the longest frame across a change of level, with a window
// (offscreen GL driver, 1280x720, uncapped) and headless (null renderer). Each run
// is a fresh process (this executable again) that plays kChanges level changes:
// the menu's play control starts the level; once it has been in play for
// kPlayFrames the level is won as the last placement wins it (the judge's
// `calculateResult(true)`: the win panel opens 0.6 s later and the next level is
// built while it shows), and kPanelFrames after the panel opened its next-level
// action (`Manager::loadNextLevel`: the save, then the reload of the gameplay
// scene) moves on. The bot's camera search is left out (a level takes it thousands
// of frames: minutes with a window); the frames around the change are the game's
// own. A change spans the frames from the first after the win panel opened (the
// opening itself, its ad and win effect are the level's end, as before) to
// kFramesAfter after the next level is in play (the panel, the reload, the menu,
// the panel swap and its fade).
// Prints level_change_max_frame_ms (the median over the changes of each change's
// longest frame), level_change_worst_frame_ms (the longest of all changes),
// level_change_play_frame_ms (the median frame in play, for scale: on a CPU
// rasteriser a frame in play alone is tens of ms), level_change_extra_ms (the
// first less the last: what the change adds to a frame),
// level_change_max_frame_cpu_ms (the median over the changes of the main thread's
// CPU time in the change's costliest frame: steadier than the wall clock on a
// loaded machine), level_change_panel_max_frame_ms (the median over the changes of
// the longest frame with the panel up before the reload: where the next level is
// built),
// and the same six with a _headless suffix. LEVEL_CHANGES=N sets the number of
// changes, PREPARE_BUDGET_US=N the next level's slice budget (for profiles),
// LEVEL_CHANGE_TRACE=1 a line per frame of each change, from 5 frames before the win
// (its parts, the CPU time of all threads, and the renderer's counts): the CPU time
// of all threads compares frames of one run on a loaded machine where wall times
// do not.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/display_sdl.hpp"
#include "engine/app/runner.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/render/renderer.hpp"
#include "game/kit/flow/ovl_game_play.hpp"
#include "game/kit/flow/ovl_main_menu.hpp"
#include "game/puzzle/dragable_object.hpp"
#include "game_run.hpp"

namespace {

using namespace bench_support;
using Quorlin::Ovalon::OVL_InterfaceController;

constexpr const char* kChildFlag = "--child";
constexpr int kChanges = 7;       // level changes measured per run (LEVEL_CHANGES sets another count)
constexpr int kPlayFrames = 60;   // frames in play before the level is won
constexpr int kPanelFrames = 60;  // frames the win panel shows before its next-level action (1 s headless)
constexpr int kFramesAfter = 10;  // after the next level is in play
constexpr std::int64_t kFrameLimit = 20000;

// The level is in play: the gameplay panel is up and the tray offers an object.
bool inPlay() {
  Manager* m = Manager::Instance();
  auto* ui = OVL_InterfaceController::Instance();
  DragableObject* drag = m ? m->objDragable.get() : nullptr;
  return drag && ui && ui->GamePlay && ui->GamePlay->activeInHierarchy() &&
         !(ui->MainMenu && ui->MainMenu->activeInHierarchy()) && drag->isLive() && drag->pickEnabled &&
         drag->offeredObject();
}

// Starts each level from the menu, wins it after kPlayFrames in play and asks for
// the next one kPanelFrames after the win panel opened, inside a frame as the
// panel's button does (the BeginFrame phase).
struct LevelHopper {
  enum class State { Menu, Starting, Playing, Won, Reloading };
  State state = State::Menu;
  int playFrames = 0, panelFrames = 0;
  std::int64_t frame = 0;  // frames run so far
  // Frame of each win, of the first after its panel opened, of each reload, of each
  // level's first frame in play.
  std::vector<std::int64_t> wins, panels, reloads, played;

  void beginFrame(eng::Engine& engine) {
    Manager* m = Manager::Instance();
    switch (state) {
      case State::Menu: {
        if (!m || !OVL_InterfaceController::Instance()) return;
        if (!inPlay()) {
          if (auto* menu = engine.findFirst<Quorlin::Ovalon::OVL_MainMenu>()) menu->PlayGame();
        }
        state = State::Starting;
        return;
      }
      case State::Starting:
        if (!inPlay()) return;
        played.push_back(frame);
        playFrames = 0;
        state = State::Playing;
        return;
      case State::Playing:
        if (++playFrames < kPlayFrames) return;
        wins.push_back(frame);
        m->calculateResult(true);
        panelFrames = 0;
        state = State::Won;
        return;
      case State::Won: {
        const auto* gp = m->gamePlay.get();
        const auto* panel = gp ? gp->GameWinDialogue.get() : nullptr;
        if (!panel || !panel->activeInHierarchy()) return;
        if (panelFrames++ == 0) panels.push_back(frame);
        if (panelFrames < kPanelFrames) return;
        reloads.push_back(frame);
        m->loadNextLevel();
        state = State::Reloading;
        return;
      }
      case State::Reloading:
        return;  // until the scene replaced itself
    }
  }
};

// CPU time of this thread: on a machine shared with other work it moves far less
// than the wall clock (a GL driver's own threads are not in it).
double threadCpuMs(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
  timespec t{};
  ::clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One run of the game going from level to level; prints a line per change and
// the run's figures as name=value lines.
int child(bool window, const std::string& data) {
  // A profile of one change is the difference of runs with two counts.
  const char* count = std::getenv("LEVEL_CHANGES");
  const int changes = count && std::atoi(count) > 0 ? std::atoi(count) : kChanges;
  // The next level's slice budget (under callgrind time runs tens of times slower,
  // so a profile of the slices and the swap wants a larger one).
  const char* budget = std::getenv("PREPARE_BUDGET_US");
  const char* trace = std::getenv("LEVEL_CHANGE_TRACE");
  bench_support::quietGameOn(data);

  eng::Engine engine;
  if (budget && std::atoi(budget) > 0) engine.setPrepareBudget(std::chrono::microseconds(std::atoi(budget)));
  eng::Input::install(engine);
  registerGame(engine);
  eng::RunnerOptions ro;
  ro.headless = !window;
  std::unique_ptr<eng::SdlDisplay> display;
  if (window) {
    eng::WindowOptions wo = bench_support::benchWindow();
    display = eng::SdlDisplay::open(engine, wo);
    if (!display) {
      std::fprintf(stderr, "level_change: no GL window (the offscreen video driver is needed)\n");
      return 1;
    }
  }
  eng::Runner runner(engine, ro);
  if (display)
    runner.setDisplay(std::move(display));
  else
    eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>(runner.display().size()));
  LevelHopper hopper;
  engine.hook(eng::FramePhase::BeginFrame, [&engine, &hopper] {
    engine.time().uncapped = true;
    hopper.beginFrame(engine);
  });
  // Where a frame's time goes: the panel's next-level action (its save included)
  // runs in BeginFrame, the renderer draws in the Render phase (its hook comes
  // first), a scene load comes between Render and EndFrame, the display's swap after.
  std::vector<double> drawMs, loadMs, logicMs, tailMs;
  std::vector<eng::RenderStats> stats;
  std::chrono::steady_clock::time_point lateFrameAt, drawnAt, endAt;
  engine.hook(eng::FramePhase::AfterFrame, [&] { lateFrameAt = std::chrono::steady_clock::now(); });
  engine.hook(eng::FramePhase::Render, [&] {
    drawnAt = std::chrono::steady_clock::now();
    drawMs.push_back(std::chrono::duration<double, std::milli>(drawnAt - lateFrameAt).count());
    const auto* r = engine.service<eng::Renderer>();
    stats.push_back(r ? r->stats() : eng::RenderStats{});
  });
  engine.hook(eng::FramePhase::EndFrame, [&] {
    endAt = std::chrono::steady_clock::now();
    loadMs.push_back(microsSince(drawnAt) / 1000.0);
  });
  engine.activeSceneChanged.add([&hopper](const std::string& from, const std::string& to) {
    if (hopper.state == LevelHopper::State::Reloading && from == "GamePlay" && to == "GamePlay")
      hopper.state = LevelHopper::State::Menu;
  });
  if (!engine.loadSceneNow("SplashScreen")) {
    std::fprintf(stderr, "level_change: the splash scene did not load\n");
    return 1;
  }

  std::vector<double> ms, cpuMs;  // wall time and the main thread's CPU time of each frame
  std::vector<double> allCpuMs;   // the CPU time of all threads (the GL driver's too), for the trace
  std::vector<double> play;
  ms.reserve(static_cast<std::size_t>(kFrameLimit));
  const auto changesDone = [&hopper, changes] {
    return hopper.played.size() > static_cast<std::size_t>(changes) &&
           hopper.frame > hopper.played.back() + kFramesAfter;
  };
  for (; hopper.frame < kFrameLimit && !runner.finished() && !changesDone(); ++hopper.frame) {
    const bool wasPlaying = hopper.state == LevelHopper::State::Playing && hopper.playFrames > 2;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMs(), allStart = threadCpuMs(CLOCK_PROCESS_CPUTIME_ID);
    runner.step();
    allCpuMs.push_back(threadCpuMs(CLOCK_PROCESS_CPUTIME_ID) - allStart);
    ms.push_back(microsSince(start) / 1000.0);
    logicMs.push_back(std::chrono::duration<double, std::milli>(lateFrameAt - start).count());
    tailMs.push_back(microsSince(endAt) / 1000.0);
    cpuMs.push_back(threadCpuMs() - cpuStart);
    if (wasPlaying && hopper.state == LevelHopper::State::Playing) play.push_back(ms.back());
  }
  if (!changesDone()) {
    std::fprintf(stderr, "level_change: only %zu level changes in %zu frames\n",
                 hopper.played.empty() ? 0 : hopper.played.size() - 1, ms.size());
    return 1;
  }
  std::vector<double> longest, longestCpu, panelLongest;
  double worst = 0.0;
  for (std::size_t k = 0; k < static_cast<std::size_t>(changes); ++k) {
    const auto reload = static_cast<std::size_t>(hopper.reloads[k]);
    const auto from = static_cast<std::size_t>(hopper.panels[k]);
    const std::size_t to = std::min(ms.size(), static_cast<std::size_t>(hopper.played[k + 1] + kFramesAfter));
    std::size_t at = from;
    for (std::size_t i = from; i < to; ++i)
      if (ms[i] > ms[at]) at = i;
    longest.push_back(ms[at]);
    worst = std::max(worst, ms[at]);
    longestCpu.push_back(*std::max_element(cpuMs.begin() + static_cast<std::ptrdiff_t>(from),
                                           cpuMs.begin() + static_cast<std::ptrdiff_t>(to)));
    // While the panel shows, up to the reload: where the next level is built.
    const double panel = *std::max_element(ms.begin() + static_cast<std::ptrdiff_t>(from),
                                           ms.begin() + static_cast<std::ptrdiff_t>(reload));
    panelLongest.push_back(panel);
    std::printf(
        "change %zu: %zu frames, longest %.2f ms at %+d from the reload (reload frame %.2f ms: tap and frame "
        "%.2f ms, late frame and draw %.2f ms, load %.2f ms; the next %.2f ms; longest with the panel up "
        "%.2f "
        "ms)\n",
        k + 1, to - from, ms[at], static_cast<int>(at) - static_cast<int>(reload), ms[reload],
        logicMs[reload], reload < drawMs.size() ? drawMs[reload] : 0.0,
        reload < loadMs.size() ? loadMs[reload] : 0.0, reload + 1 < ms.size() ? ms[reload + 1] : 0.0, panel);
    if (trace && *trace == '1')
      for (std::size_t i = static_cast<std::size_t>(std::max<std::int64_t>(0, hopper.wins[k] - 5)); i < to;
           ++i) {
        const eng::RenderStats st = i < stats.size() ? stats[i] : eng::RenderStats{};
        std::printf(
            "  frame %+d: %.2f ms (cpu %.2f, all threads %.2f): tap and frame %.2f, late frame and draw "
            "%.2f, "
            "load %.2f, swap %.2f; calls %d, shadow map %d, particles %d, ui batches %d\n",
            static_cast<int>(i) - static_cast<int>(reload), ms[i], cpuMs[i], allCpuMs[i], logicMs[i],
            i < drawMs.size() ? drawMs[i] : 0.0, i < loadMs.size() ? loadMs[i] : 0.0, tailMs[i], st.drawCalls,
            st.shadowMapDraws, st.particles, st.uiBatches);
      }
  }
  const std::string suffix = window ? "" : "_headless";
  const double longestMedian = percentile(longest, 50), playMedian = percentile(play, 50);
  std::printf("level_change_max_frame_ms%s=%.2f\n", suffix.c_str(), longestMedian);
  std::printf("level_change_worst_frame_ms%s=%.2f\n", suffix.c_str(), worst);
  std::printf("level_change_play_frame_ms%s=%.2f\n", suffix.c_str(), playMedian);
  std::printf("level_change_extra_ms%s=%.2f\n", suffix.c_str(), longestMedian - playMedian);
  std::printf("level_change_max_frame_cpu_ms%s=%.2f\n", suffix.c_str(), percentile(longestCpu, 50));
  std::printf("level_change_panel_max_frame_ms%s=%.2f\n", suffix.c_str(), percentile(panelLongest, 50));
  // The renderer's GL objects go while the window's context still exists.
  if (window) eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>());
  std::filesystem::remove_all(data);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0)
    return child(std::strcmp(argv[2], "window") == 0, argv[3]);
  const std::string data = std::string(PS_SOURCE_DIR) + "/build/bench-data/level-change";
  int failed = 0;
  for (const char* mode : {"headless", "window"}) {
    const std::vector<std::string> env =
        std::strcmp(mode, "window") == 0
            ? std::vector<std::string>{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}
            : std::vector<std::string>{"SDL_AUDIODRIVER=dummy"};
    const auto r = runSelf({kChildFlag, mode, data}, env);
    std::fputs(r.output.c_str(), stdout);
    if (r.exitCode != 0) {
      std::fprintf(stderr, "level_change: the %s run failed (exit %d)\n", mode, r.exitCode);
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
