// The game's scenes, added to an engine before the first scene loads.
#pragma once

namespace eng {
class Engine;
}

// Registers every scene of the game (builders or the file loader) on `engine`.
void registerGameScenes(eng::Engine& engine);
