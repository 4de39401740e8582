// Level validator: checks the authored levels of the gameplay scene (queues,
// position lists, names, start scales, and that every position can be aimed at
// within the orbit rig's limits), one clear line per fault.
#pragma once

#include <string>
#include <vector>

namespace eng {
class Engine;
}

// Checks the levels of the scene loaded in `engine` (its Manager and drag
// component). Returns one line per fault; empty when the levels are sound. The
// scene's level sceneries are switched on one at a time for the aim test and
// left as they were.
std::vector<std::string> validateLevels(eng::Engine& engine);
