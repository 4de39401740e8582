// The validate commands: --validate-levels checks the gameplay scene's levels,
// --validate-assets reads every settings asset, scene and object template the way
// the game does, with unknown keys reported too. Both run headless in a scratch
// data folder, so no player's save is touched.
#pragma once

#include <string>

// Loads `sceneName`, prints every fault line ("validate-levels: ...") and a summary;
// returns 0 sound, 1 faults found, 2 scene missing.
int runValidateLevels(const std::string& sceneName = "GamePlay");

// Prints one line per bad value or unknown key ("validate-assets: ..."), then a
// summary; returns 0 when every file is clean, 1 otherwise.
int runValidateAssets();
