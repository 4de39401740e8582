// Shared pieces of the whole-game benchmarks: the game set up as the binary sets
// it up, a driver that keeps the autoplay bot playing level after level, the
// process's resident memory, and running this benchmark again as a child process.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/engine_components.hpp"
#include "engine/app/launch_options.hpp"
#include "engine/app/window.hpp"
#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/net/http_client.hpp"
#include "engine/ui/button.hpp"
#include "game/game_scenes.hpp"
#include "game/kit/flow/ovl_game_play.hpp"
#include "game/kit/flow/ovl_interface_controller.hpp"
#include "game/puzzle/autoplay.hpp"
#include "game/puzzle/autoplay_plan.hpp"
#include "game/puzzle/manager.hpp"

extern char** environ;

namespace bench_support {

// A quiet game process on an emptied data folder: no log echo, no sound device.
inline void quietGameOn(const std::string& data) {
  eng::log::setEcho(false);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::filesystem::remove_all(data);
  eng::DataFolder::setOverride(data);
}

// The window the frame benchmarks draw into: 1280x720 offscreen, hidden, no vsync.
inline eng::WindowOptions benchWindow() { return eng::WindowOptions::offscreen(1280, 720); }

// Registers what eng::runApp registers for the game binary, for in-process runs.
inline void registerGame(eng::Engine& engine) {
  // Benchmarks send nothing: offline, as --offline, and loopback only for this
  // process and every process it starts.
  ::setenv("PERFECT_SPOT_OFFLINE", "1", 1);
  ::setenv("PERFECT_SPOT_LOOPBACK_ONLY", "1", 1);
  eng::HttpClient::setLoopbackOnly(true);
  eng::LaunchOptions options = eng::LaunchOptions::current();
  options.offline = true;
  eng::LaunchOptions::setCurrent(options);
  eng::registerEngineComponents(eng::ComponentRegistry::global());
  eng::SceneFiles::install(engine, eng::ComponentRegistry::global());
  registerGameScenes(engine);
}

// Keeps the autoplay bot playing level after level (the game's own plan, endless):
// a won level is followed by a tap on the win panel's next-level button, a lost
// one by the retry, so one run plays as many levels as it is given frames for.
using PlayDriver = AutoplayPlan;

// Adds the driver (and the first bot) to the persistent scene.
inline PlayDriver* installPlayDriver(eng::Engine& engine, AutoplayGoal goal) {
  return installAutoplayPlan(engine, {goal == AutoplayGoal::Win ? AutoplayStep::Win : AutoplayStep::Lose},
                             /*endless=*/true);
}

// Resident memory now, in MiB (0 when /proc cannot be read).
inline double residentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0.0;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Peak resident memory of this process so far, in MiB.
inline double peakResidentMb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

struct ChildResult {
  int exitCode = -1;       // -1: did not start or was killed
  double peakRssMb = 0.0;  // the child's own peak resident memory
  std::string output;      // its standard output
};

// Runs this executable again with `args` (environment inherited plus `env`),
// collecting its output and its peak resident memory.
inline ChildResult runSelf(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  ChildResult r;
  std::vector<std::string> all{"/proc/self/exe"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  envText.insert(envText.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out[2];
  if (::pipe(out) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (failed != 0) {
    ::close(out[0]);
    return r;
  }
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    r.output.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  r.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return r;
}

// The value of "name=value" on a line of `text` (last occurrence).
inline std::optional<std::string> field(const std::string& text, const std::string& name) {
  std::optional<std::string> found;
  const std::string key = name + "=";
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '\n') continue;
    const std::size_t end = text.find_first_of(" \n", at);
    found =
        text.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
  }
  return found;
}

// Median and the given percentile of samples (sorted in place).
inline double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

inline double microsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench_support
