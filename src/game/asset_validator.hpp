// --validate-assets: reads every settings asset, scene and object template of the
// resource folder the way the game does, with unknown keys reported too.
#pragma once

// Prints one line per bad value or unknown key ("validate-assets: ..."), then a
// summary; returns 0 when every file is clean, 1 otherwise.
int runValidateAssets();
