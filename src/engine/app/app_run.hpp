// runApp: sets up a run of the game binary from its launch options (data folder,
// seed, asset overrides, backend address, input script, first scene) and runs it.
#pragma once

#include <functional>
#include <memory>

#include "engine/app/display.hpp"
#include "engine/app/launch_options.hpp"

namespace eng {

class Engine;

// Exit code of a run refused before its first frame (bad --set, unreadable script).
inline constexpr int kExitUsage = 2;
// Exit code of a windowed run whose window could not open.
inline constexpr int kExitNoWindow = 3;
// Logs why a windowed run ends with kExitNoWindow (after the window's own line).
void reportNoWindow();

// The window used by runs without --headless. The rendering room installs its
// SDL/GL display here; until one is installed such runs use a NullDisplay paced
// in real time.
using DisplayFactory = std::function<std::unique_ptr<Display>()>;
void setWindowFactory(DisplayFactory factory);

// Runs the game: `registerScenes` adds the game's scenes to the engine before the
// first scene loads. Returns the process exit code.
int runApp(const LaunchOptions& options, const std::function<void(Engine&)>& registerScenes);

}  // namespace eng
